/*
 * Registers the names of the MIME enumerations and keeps a table from file extension to content
 * type text. Both are filled together on the first registration, which the lookup triggers itself,
 * so callers need no set-up call. The table's texts are made by the same attribute classes that
 * build headers, and these depend on the names being registered first.
 */
#include "base/lua/report/Content.h"

#include <filesystem>
#include <initializer_list>
#include <map>

namespace MIME {
namespace {

// Held inside the function, so the table exists from its first use, even during static
// initialisation.
std::map<std::string, std::string>& ContentTypes() {
    static std::map<std::string, std::string> types;
    return types;
}

// Each enumeration numbers its names from 0.
template <typename T> void RegisterNames(const char* typeName, std::initializer_list<const char*> names) {
    Enum<T>::SetTypeName(typeName);
    std::int32_t value = 0;
    for (const char* name : names)
        Enum<T>::Register(value++, name);
}

void AddContentType(std::initializer_list<const char*> extensions, Content::AttribValues type) {
    // Rendered once and shared by the extensions. Since emplace keeps an existing entry, the first
    // type given for an extension wins.
    const std::string text = type.ToString();
    for (const char* extension : extensions)
        ContentTypes().emplace(extension, text);
}

} // namespace

void RegisterTypes() {
    static bool registered = false;
    if (registered)
        return;
    // Set before the work starts, because the type constructors used below call RegisterTypes
    // again and must return at once.
    registered = true;

    using C = Content;
    RegisterNames<C::Attrib>("header-attribute",
                             {"MIME-Version", "Content-ID", "Content-Location", "Content-Disposition",
                              "Content-Transfer-Encoding", "Content-Type"});
    RegisterNames<C::ApplicationSubtype>("application", {"octet-stream"});
    RegisterNames<C::CharsetName>("charset", {"us-ascii", "utf8"});
    RegisterNames<C::TextSubtype>("text", {"plain", "xml", "html", "css"});
    RegisterNames<C::ImageSubtype>("image", {"bmp", "png", "jpeg", "gif"});
    RegisterNames<C::MultipartSubtype>("multipart", {"related"});
    RegisterNames<C::TransferEncoding>("Content-Encoding", {"8bit", "quoted-printable", "base64"});

    AddContentType({"exe", "dat", "raw"}, C::Application(C::ApplicationSubtype::octet_stream));
    AddContentType({"txt"}, C::Text(C::TextSubtype::plain));
    AddContentType({"xml"}, C::Text(C::TextSubtype::xml));
    AddContentType({"html", "htm"}, C::Text(C::TextSubtype::html));
    AddContentType({"css"}, C::Text(C::TextSubtype::css));
    AddContentType({"bmp"}, C::Image(C::ImageSubtype::bmp));
    AddContentType({"png"}, C::Image(C::ImageSubtype::png));
    AddContentType({"gif"}, C::Image(C::ImageSubtype::gif));
    AddContentType({"jpeg", "jpg"}, C::Image(C::ImageSubtype::jpeg));
    AddContentType({"mht", "mhtml"}, C::Multipart(C::MultipartSubtype::related));
}

std::string GetContentType(const std::string& path) {
    RegisterTypes();
    // Only the last extension counts: "a.tar.gz" gives ".gz", which is not in the table. A name
    // such as ".txt" has no extension at all and gets the default type.
    const std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) {
        const auto found = ContentTypes().find(extension.substr(1));
        if (found != ContentTypes().end())
            return found->second;
    }
    return Content::Application(Content::ApplicationSubtype::octet_stream).ToString();
}

} // namespace MIME
