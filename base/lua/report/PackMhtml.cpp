#include "base/lua/report/PackMhtml.h"

#include "base/lua/report/MHTMLContainer.h"
#include "base/zscan/TempFile.h"
#include "common/Exception.h"
#include "common/Log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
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
    const bool opened = !error;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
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
    try {
        HDF::TempFile file(target);
        std::ofstream out(file.Path(), std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        container.Prepare();
        container.Print(out);
        out.close();
        if (!out)
            return false;
        file.Commit();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

bool PackMhtml(const std::string& folder, const std::string& target) {
    std::vector<std::string> files;
    if (!ListFiles(folder, files))
        return false;
    std::sort(files.begin(), files.end());

    MIME::RegisterTypes();
    MHTMLContainer container;
    Log::Stream fileLog(Log::debug, "LuaEngine");
    fileLog << "Report files:\n";
    for (const std::string& path : files) {
        fileLog << '\t' << path << '\n';
        auto content = MIME::MakeFileContent(path, true);
        if (fs::path(path).extension() == ".html") {
            content->GetHeader()[MIME::Content::Attrib::Content_Transfer_Encoding].Set("8bit");
            container.SetMainContent(content);
        } else {
            container.AddContent(content);
        }
    }
    return WriteArchive(container, target);
}

} // namespace Report
