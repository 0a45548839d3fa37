/*
 * Adds a file list to a web archive: an XML part that names the archive's contents by URLs
 * relative to the main part. The container creates the list and adds it to itself, and the list
 * reads the container again whenever it is prepared, so it reflects the parts present then.
 */
#include "base/lua/report/MHTMLContainer.h"

#include "base/lua/report/FileUrl.h"

namespace Report {
namespace {
constexpr char FileListName[] = "filelist.xml";
using Attrib = MIME::Content::Attrib;

std::string PathOf(const MIME::Content& content) {
    return MIME::FileUrlToPath(content.GetHeader().Get(Attrib::Content_Location).ToString());
}
} // namespace

MHTMLContainer::FileList::FileList(const MIME::Container& container) : container_(container) {
    Header& header = GetHeader();
    // Provisional, as no main part is known yet; Prepare moves the location next to the main part.
    header[Attrib::Content_Location].Set(MIME::ToFileUrl(FileListName));
    header[Attrib::Content_Transfer_Encoding] = Encoding(TransferEncoding::eight_bit);
    header[Attrib::Content_Type] = Text(TextSubtype::xml, CharsetName::utf8);
}

bool MHTMLContainer::FileList::Prepare() {
    const auto& main = container_.GetMainContent();
    // Without a main part the empty base makes the references relative to the current folder.
    const std::string base = main ? PathOf(*main) : std::string();
    GetHeader()[Attrib::Content_Location].Set(MIME::ToFileUrl(MIME::ReplaceFileName(base, FileListName)));

    // Word writes these lines quoted-printable, where "=3D" stands for "=";
    // in this "8bit" part the "=" itself is the well-formed equivalent.
    // References are relative URLs, escaped like the locations.
    std::string list = "<xml xmlns:o=\"urn:schemas-microsoft-com:office:office\">\n";
    for (const auto& [location, content] : container_.GetContents()) {
        const std::string reference = MIME::EscapeUrlPath(MIME::MakeRelativePath(base, PathOf(*content)));
        list += (content == main ? "<o:MainFile HRef=\"" : "<o:File HRef=\"") + reference + "\"/>\n";
    }
    list += "</xml>";
    SetData(std::move(list));
    return true;
}

// The list keeps a plain reference to the container, so it must not be prepared after the
// container is gone.
MHTMLContainer::MHTMLContainer() : fileList_(std::make_shared<FileList>(*this)) { AddContent(fileList_); }

} // namespace Report
