/*
 * Builds MIME parts and writes them out, a part being a header of attributes with its data.
 * Printing settles the transfer encoding first, writes the header, then has the part prepare its
 * data and sends that through the encoding stages. A part made for a file keeps no separate path:
 * the location in its header names the file to read. The buffered kind takes its copy at
 * construction and prints without going back to its source.
 */
#include "base/lua/report/Content.h"

#include "base/lua/report/FileUrl.h"
#include "base/lua/report/TransferEncoding.h"
#include "common/FileDescriptor.h"
#include "common/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace MIME {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The whole regular file, never through a link; an error text on failure.
bool ReadRegularFile(const std::string& path, std::string& data, std::string& error) {
    // O_NOFOLLOW makes the open fail when the last part of the path is a link; links among the
    // folders before it are still followed.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // The type comes from the open descriptor, so it describes the very file that is read below.
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // Collected apart from the result, so that a read failing halfway leaves the caller's data as
    // it was.
    std::string read;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            return false;
        }
        read.append(buffer, static_cast<std::size_t>(count));
    }
    data = std::move(read);
    return true;
}

} // namespace

void Content::AttribValues::Set(const std::string& token) {
    values_.clear();
    values_[token];
}

void Content::AttribValues::Print(std::ostream& out) {
    // Two passes are needed because the map sorts by key: a single one would put charset before
    // text/html. The separator carries over from the first loop to the second, which gives the ";"
    // between them.
    const char* separator = "";
    for (const auto& [key, value] : values_) {
        if (value.empty()) {
            out << separator << key;
            separator = ";";
        }
    }
    for (const auto& [key, value] : values_) {
        if (!value.empty()) {
            out << separator << key << '=' << value;
            separator = ";";
        }
    }
}

Content::Application::Application(ApplicationSubtype subtype) {
    RegisterTypes();
    Set("application/" + Enum<ApplicationSubtype>(subtype).ToString());
}

Content::Text::Text(TextSubtype subtype, CharsetName charset) {
    RegisterTypes();
    Set("text/" + Enum<TextSubtype>(subtype).ToString());
    (*this)["charset"] = Quoted(Enum<CharsetName>(charset).ToString());
}

Content::Image::Image(ImageSubtype subtype) {
    RegisterTypes();
    Set("image/" + Enum<ImageSubtype>(subtype).ToString());
}

Content::Multipart::Multipart(MultipartSubtype subtype) {
    RegisterTypes();
    Set("multipart/" + Enum<MultipartSubtype>(subtype).ToString());
}

Content::Encoding::Encoding(TransferEncoding encoding) {
    RegisterTypes();
    Set(Enum<TransferEncoding>(encoding).ToString());
}

Content::Header::Header() { RegisterTypes(); }

Content::AttribValues Content::Header::Get(Enum<Attrib> attribute) const {
    const auto found = attributes_.find(attribute);
    return found == attributes_.end() ? AttribValues() : found->second;
}

void Content::Header::Print(std::ostream& out) {
    for (auto& [attribute, values] : attributes_) {
        out << attribute.ToString() << ": ";
        values.Prepare();
        values.Print(out);
        out << "\r\n";
    }
}

void Content::Print(std::ostream& out) {
    // The header names the encoding the data really leaves in.
    const std::string encoding =
        EffectiveTransferEncoding(header_.Get(Attrib::Content_Transfer_Encoding).ToString());
    // The new value stays after printing: a part marked quoted-printable is marked base64 from
    // then on.
    header_[Attrib::Content_Transfer_Encoding].Set(encoding);
    header_.Prepare();
    // Once these lines are out, a change that Prepare makes to the header comes too late for this
    // output.
    header_.Print(out);
    out << "\r\n";

    // A file content reads its file only now, after its header is out.
    Prepare();
    cxxext::basic_stream_pipeline<char> pipeline(out);
    AppendTransferStages(pipeline, encoding);
    pipeline.write(cxxext::chunk<char>{std::vector<char>(data_.begin(), data_.end()), 0});
    pipeline.finish();
}

FileContent::FileContent(const std::string& path) {
    Header& header = GetHeader();
    header[Attrib::Content_Location].Set(ToFileUrl(path));
    // Encoding adds no fields to AttribValues, so assigning it into the map loses nothing.
    header[Attrib::Content_Transfer_Encoding] = Encoding(TransferEncoding::base64);
    header[Attrib::Content_Type].Set(GetContentType(path));
}

bool FileContent::Prepare() {
    // The path is decoded from the header each time, so changing Content_Location changes which
    // file is read.
    const std::string path = FileUrlToPath(GetHeader().Get(Attrib::Content_Location).ToString());
    std::string data;
    std::string error;
    if (!ReadRegularFile(path, data, error)) {
        Log::Stream(Log::error, "MIME") << "Cannot read \"" << path << "\": " << error;
        return false;
    }
    SetData(std::move(data));
    return true;
}

BufferedContent::BufferedContent(Content& content) {
    // Prepare comes before both copies, since it fills the data and may change the header too.
    content.Prepare();
    GetHeader() = content.GetHeader();
    SetData(content.GetData());
}

std::shared_ptr<Content> MakeFileContent(const std::string& path, bool buffered) {
    auto file = std::make_shared<FileContent>(path);
    if (!buffered)
        return file;
    // The file content ends with this call; the buffered copy holds no reference to it.
    return std::make_shared<BufferedContent>(*file);
}

} // namespace MIME
