#pragma once

#include "base/lua/report/Content.h"

#include <map>
#include <memory>
#include <string>

namespace MIME {

// The "--" line between the parts of a multipart document.
class MultipartSeparator : public DataObject {
public:
    MultipartSeparator();

    // A new boundary: "_NextPart_" and 32 letters and digits from the C
    // library's generator. It is never seeded, so every run of the program
    // draws the same sequence of boundaries.
    void Draw();
    const std::string& GetBoundary() const { return boundary_; }

    // "--" and the boundary.
    void Print(std::ostream& out) override;
    bool Prepare() override { return true; }

private:
    std::string boundary_;
};

// A multipart/related document. Its parts are ordered by the location each
// had when it was added; a part whose location is taken already is not added.
// The main content leads the document.
class Container : public DataObject {
public:
    using ContentMap = std::map<std::string, std::shared_ptr<Content>>;

    Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // The header, the main content, every other content in order, and the
    // closing delimiter. A boundary that occurs in the data of an "8bit" part
    // is replaced by a new one first, so that no part ends early.
    void Print(std::ostream& out) override;
    // Prepares every content; true when any of them succeeded.
    bool Prepare() override;
    // Prepares the content, then adds it; an empty pointer is ignored.
    virtual void AddContent(std::shared_ptr<Content> content);
    virtual void RemoveContent(const std::shared_ptr<Content>& content);
    virtual void SetMainContent(std::shared_ptr<Content> content);

    const std::shared_ptr<Content>& GetMainContent() const { return main_; }
    // Keyed by the location each content had when it was added.
    const ContentMap& GetContents() const { return contents_; }
    const Content::Header& GetHeader() const { return header_; }
    const std::string& GetBoundary() const { return separator_.GetBoundary(); }

private:
    bool BoundaryOccursInData();
    void SetBoundaryType();
    void PrintPart(std::ostream& out, Content& content);

    std::shared_ptr<Content> main_;
    MultipartSeparator separator_;
    Content::Header header_;
    ContentMap contents_;
};

} // namespace MIME
