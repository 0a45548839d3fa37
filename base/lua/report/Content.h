#pragma once

#include "base/lua/report/Printable.h"
#include "common/Enum.h"

#include <map>
#include <memory>
#include <string>

// A MIME document built in memory: contents with their headers, printed with
// their transfer encodings.
namespace MIME {

// One part of a document: its header and its data.
class Content : public DataObject {
public:
    // Header attributes print in this order.
    enum class Attrib {
        MIME_Version,
        Content_ID,
        Content_Location,
        Content_Disposition,
        Content_Transfer_Encoding,
        Content_Type
    };
    enum class ApplicationSubtype { octet_stream };
    enum class CharsetName { us_ascii, utf8 };
    enum class TextSubtype { plain, xml, html, css };
    enum class ImageSubtype { bmp, png, jpeg, gif };
    enum class MultipartSubtype { related };
    enum class TransferEncoding { eight_bit, quoted_printable, base64 };

    // The value of one header attribute: bare tokens (empty value) and
    // key=value pairs, such as text/html;charset="utf8".
    class AttribValues : public DataObject {
    public:
        using Map = std::map<std::string, std::string>;

        // Leaves the one bare token.
        void Set(const std::string& token);
        // Creates an empty value (a bare token) for a new key.
        std::string& operator[](const std::string& key) { return values_[key]; }
        const Map& Values() const { return values_; }

        // Bare tokens first, then the pairs, each group in key order.
        void Print(std::ostream& out) override;
        bool Prepare() override { return true; }

    private:
        Map values_;
    };

    // The names come from the registered enumerations, so these take the
    // plain values: an Enum made before the registration would be invalid.
    class Application : public AttribValues {
    public:
        explicit Application(ApplicationSubtype subtype);
    };
    class Text : public AttribValues {
    public:
        explicit Text(TextSubtype subtype, CharsetName charset = CharsetName::utf8);
    };
    class Image : public AttribValues {
    public:
        explicit Image(ImageSubtype subtype);
    };
    class Multipart : public AttribValues {
    public:
        explicit Multipart(MultipartSubtype subtype);
    };
    class Encoding : public AttribValues {
    public:
        explicit Encoding(TransferEncoding encoding);
    };

    class Header : public DataObject {
    public:
        Header();

        // A copy; empty when the attribute is absent.
        AttribValues Get(Enum<Attrib> attribute) const;
        // Creates an empty value for a new attribute.
        AttribValues& operator[](Enum<Attrib> attribute) { return attributes_[attribute]; }

        // One line per attribute, ended by CR LF.
        void Print(std::ostream& out) override;
        bool Prepare() override { return true; }

    private:
        std::map<Enum<Attrib>, AttribValues> attributes_;
    };

    // The header, a blank line, then the data through the header's transfer
    // encoding: "8bit" makes every run of line breaks one CR LF; anything
    // else is sent as base64 in lines of 76 characters ended by LF, and the
    // header says so.
    void Print(std::ostream& out) override;

    virtual const Header& GetHeader() const { return header_; }
    virtual Header& GetHeader() { return header_; }
    virtual void SetData(std::string data) { data_ = std::move(data); }
    virtual const std::string& GetData() const { return data_; }

private:
    Header header_;
    std::string data_;
};

// A file, named by its location; its data is read by Prepare.
class FileContent : public Content {
public:
    explicit FileContent(const std::string& path);

    // Reads the whole file; false (data unchanged, an error record naming the
    // file) when it cannot be read.
    bool Prepare() override;
};

// A copy of another content's header and prepared data.
class BufferedContent : public Content {
public:
    explicit BufferedContent(Content& content);
    bool Prepare() override { return true; }
};

// The buffered form reads the file once, now.
std::shared_ptr<Content> MakeFileContent(const std::string& path, bool buffered);

// Registers the enumerations and the content types by extension; later calls
// return at once.
void RegisterTypes();

// The content type for the path's extension, as written (capitals included);
// "application/octet-stream" for any other.
std::string GetContentType(const std::string& path);

} // namespace MIME
