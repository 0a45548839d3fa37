/*
 * Turns a folder of report files into one web archive. The folder is walked recursively, the paths
 * are sorted, each file becomes a part of the container, and the document is rendered in memory
 * before it goes to disk in one call.
 */
#include "base/lua/report/PackMhtml.h"

#include "base/lua/report/MHTMLContainer.h"
#include "common/AtomicFile.h"
#include "common/Log.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

namespace Report {
namespace {

namespace fs = std::filesystem;

// Regular files only: links are neither followed nor packed. A subfolder
// that cannot be listed is logged and left out; false when the folder itself
// cannot be listed.
bool ListFiles(const fs::path& folder, std::vector<std::string>& files) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    // Taken before the loop reuses error: a listing that breaks off halfway is logged but still
    // counts as opened, and the files found so far are packed.
    const bool opened = !error;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        // Asks about the link itself, so a link to a parent folder cannot cause endless recursion.
        const fs::file_status status = entry->symlink_status(error);
        if (error)
            break;
        if (fs::is_directory(status))
            ListFiles(entry->path(), files);
        else if (fs::is_regular_file(status))
            files.push_back(entry->path().lexically_normal().string());
    }
    if (error)
        Log::Stream(Log::error, "LuaEngine")
            << "Cannot list \"" << folder.string() << "\": " << error.message();
    return opened;
}

bool WriteArchive(MHTMLContainer& container, const std::string& target) {
    std::ostringstream archive;
    container.Prepare();
    container.Print(archive);
    const std::string error = WriteWholeFile(target, archive.view());
    if (!error.empty())
        Log::Stream(Log::error, "LuaEngine") << "Cannot pack the report: " << error;
    return error.empty();
}

} // namespace

bool PackMhtml(const std::string& folder, const std::string& target) {
    std::vector<std::string> files;
    if (!ListFiles(folder, files))
        return false;
    // Directory iteration has no defined order; sorting makes the order of the parts depend on the
    // paths alone.
    std::sort(files.begin(), files.end());

    MIME::RegisterTypes();
    MHTMLContainer container;
    Log::Stream fileLog(Log::debug, "LuaEngine");
    fileLog << "Report files:\n";
    for (const std::string& path : files) {
        fileLog << '\t' << path << '\n';
        auto content = MIME::MakeFileContent(path, true);
        if (fs::path(path).extension() == ".html") {
            // Keeps the page as text with CRLF line ends; without this value it would be sent as
            // base64.
            content->GetHeader()[MIME::Content::Attrib::Content_Transfer_Encoding].Set("8bit");
            container.SetMainContent(content);
        } else {
            container.AddContent(content);
        }
    }
    return WriteArchive(container, target);
}

} // namespace Report
