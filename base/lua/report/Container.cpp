/*
 * Builds a multipart/related document from shared contents and writes it with a random boundary
 * between the parts. Contents are prepared and stored by location as they are added, while the
 * main content is also held apart so that it can be printed first. Printing first settles on a
 * boundary that the 8bit data does not contain, then writes the header, the parts and the closing
 * delimiter.
 */
#include "base/lua/report/Container.h"

#include "base/lua/report/TransferEncoding.h"

#include <cstdlib>
#include <ostream>

namespace MIME {
namespace {
constexpr char BoundaryPrefix[] = "_NextPart_";
constexpr int BoundaryRandomCharacters = 32;
constexpr char CrLf[] = "\r\n";

using Attrib = Content::Attrib;

std::string LocationOf(const Content& content) {
    return content.GetHeader().Get(Attrib::Content_Location).ToString();
}
} // namespace

MultipartSeparator::MultipartSeparator() { Draw(); }

void MultipartSeparator::Draw() {
    boundary_ = BoundaryPrefix;
    for (int i = 0; i < BoundaryRandomCharacters; ++i) {
        // The 62 values cover 26 small letters, 26 capitals and 10 digits: 27 gives 'B' and 61
        // gives '9'.
        const int r = std::rand() % 62;
        boundary_ += static_cast<char>(r < 26 ? 'a' + r : r < 52 ? 'A' + (r - 26) : '0' + (r - 52));
    }
}

void MultipartSeparator::Print(std::ostream& out) { out << "--" << boundary_; }

Container::Container() {
    header_[Attrib::MIME_Version].Set("1.0");
    // The body holds "8bit" parts beside base64 ones; every part names its
    // own encoding.
    header_[Attrib::Content_Transfer_Encoding] = Content::Encoding(Content::TransferEncoding::eight_bit);
    SetBoundaryType();
}

// Copies the current boundary into the header, so it must run again after each Draw, or the header
// would name a boundary the parts do not use.
void Container::SetBoundaryType() {
    Content::AttribValues type = Content::Multipart(Content::MultipartSubtype::related);
    type["boundary"] = "\"" + separator_.GetBoundary() + "\"";
    header_[Attrib::Content_Type] = type;
}

bool Container::BoundaryOccursInData() {
    const std::string delimiter = "--" + separator_.GetBoundary();
    // Base64 data never holds a "-".
    const auto holdsDelimiter = [&delimiter](Content& content) {
        const auto encoding = content.GetHeader().Get(Attrib::Content_Transfer_Encoding).ToString();
        if (EffectiveTransferEncoding(encoding) != "8bit")
            return false;
        content.Prepare();
        return content.GetData().find(delimiter) != std::string::npos;
    };
    if (main_ && holdsDelimiter(*main_))
        return true;
    for (const auto& [location, content] : contents_) {
        if (content != main_ && holdsDelimiter(*content))
            return true;
    }
    return false;
}

void Container::PrintPart(std::ostream& out, Content& content) {
    separator_.Print(out);
    out << CrLf;
    content.Prepare();
    content.Print(out);
    out << CrLf;
}

void Container::Print(std::ostream& out) {
    while (BoundaryOccursInData()) {
        separator_.Draw();
        SetBoundaryType();
    }
    header_.Prepare();
    header_.Print(out);
    out << CrLf << CrLf;
    if (main_)
        PrintPart(out, *main_);
    for (const auto& [location, content] : contents_) {
        // The main content can also be in the map; without this test it would be printed twice.
        if (content != main_)
            PrintPart(out, *content);
    }
    out << CrLf;
    separator_.Print(out);
    out << "--" << CrLf;
}

bool Container::Prepare() {
    bool any = false;
    // Prepare stands left of the ||, so an earlier success does not skip the later contents.
    for (const auto& [location, content] : contents_)
        any = content->Prepare() || any;
    return any;
}

void Container::AddContent(std::shared_ptr<Content> content) {
    if (!content)
        return;
    // Comes before LocationOf, so the key is the location the header holds after preparing.
    content->Prepare();
    contents_.emplace(LocationOf(*content), std::move(content));
}

void Container::RemoveContent(const std::shared_ptr<Content>& content) {
    if (main_ == content)
        main_.reset();
    // Searches by pointer because the key keeps the location from when the content was added,
    // which its header may no longer hold.
    for (auto entry = contents_.begin(); entry != contents_.end(); ++entry) {
        if (entry->second == content) {
            contents_.erase(entry);
            return;
        }
    }
}

void Container::SetMainContent(std::shared_ptr<Content> content) {
    // Passes a copy, so the pointer is still there to move into main_. A null pointer adds nothing
    // and clears the main content; a former main content in the map stays as an ordinary part.
    AddContent(content);
    main_ = std::move(content);
}

} // namespace MIME
