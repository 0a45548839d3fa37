#include "tools/kd-tool/Command.h"

#include "base/project/LocalProject.h"
#include "base/project/LocalScan.h"
#include "base/project/PathText.h"
#include "base/project/ProjectInfo.h"
#include "base/project/ScanNames.h"
#include "common/JsonText.h"
#include "tools/kd-tool/ProjectJson.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <vector>

// Prints a project folder as the transfer panel lists it, as JSON: the project
// information and, per radar scan file, what the project model reads from it.
namespace {
namespace fs = std::filesystem;

int Run(const KdTool::Arguments& arguments) {
    if (arguments.size() != 1)
        throw std::invalid_argument("usage: scans FOLDER");
    const fs::path folder(arguments[0]);
    if (!fs::is_directory(folder))
        throw std::invalid_argument("\"" + arguments[0] + "\" is not a folder");
    LocalProject project(nullptr, FromPath(folder));

    Json::Value out;
    ProjectInfo info;
    out["projectInfo"] = info.Read(project.GetPath()) ? InfoJson(info) : Json::Value();
    std::vector<wxString> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const wxString name = FromPath(entry.path().filename());
        // A link to itself is no scan, not the end of the listing.
        std::error_code error;
        if (entry.is_regular_file(error) && ScanKindFromName(name) == 1)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    out["scans"] = Json::Value(Json::arrayValue);
    for (const wxString& name : names) {
        LocalScan scan(name, &project, wxDateTime());
        out["scans"].append(ScanJson(scan));
    }
    std::cout << ToStyledJson(out);
    return 0;
}

const KdTool::Command::Registration registration{
    "scans", {"FOLDER", "prints a project folder's information and its radar scans as JSON", Run}};
} // namespace
