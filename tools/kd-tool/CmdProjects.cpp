/*
 * Loads the project container below a root folder and prints its projects and their scans as one
 * JSON document. Run prepares the kernel and the listing switch, loads the container, sorts the
 * projects and has ProjectJson describe each of them, which in turn sorts that project's scans.
 * Nothing is printed until the whole document is built, so an exception on the way leaves no
 * partial JSON on standard output.
 */
#include "tools/kd-tool/Command.h"

#include "base/project/LocalProjectContainer.h"
#include "base/project/Mr50Kernel.h"
#include "base/project/PathText.h"
#include "base/project/Project.h"
#include "base/project/Scan.h"
#include "common/JsonText.h"
#include "tools/kd-tool/ProjectJson.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

// Prints the projects of a container as the transfer panel lists them, as
// JSON: per project its folder, information and validity, and its scans,
// rebar-scanner files included. Projects and scans are sorted by folder and
// file name, which the file system does not order.
namespace {
namespace fs = std::filesystem;

Json::Value ProjectJson(Project& project) {
    Json::Value json;
    json["folder"] = ToUtf8(project.GetFolderName());
    json["name"] = ToUtf8(project.GetName());
    json["valid"] = project.IsValid();
    json["infoValid"] = project.IsInfoValid();
    json["info"] = InfoJson(project.GetInfo());
    json["radarScans"] = project.GetRadarScanCount();
    json["rebarScans"] = project.GetRebarScanCount();
    // The pointers are gathered in a vector of their own, so that sorting changes only the printed
    // order and not the project's own.
    std::vector<std::shared_ptr<Scan>> scans;
    for (int index = 0; index < project.GetScanCount(); ++index)
        scans.push_back(project.GetScanAt(index));
    std::sort(scans.begin(), scans.end(),
              [](const auto& a, const auto& b) { return a->GetFileName() < b->GetFileName(); });
    // Set explicitly so that a project without scans prints an empty array and not null.
    json["scans"] = Json::Value(Json::arrayValue);
    for (const auto& scan : scans)
        json["scans"].append(ScanJson(*scan));
    return json;
}

int Run(const KdTool::Arguments& arguments) {
    if (arguments.size() != 1)
        throw std::invalid_argument("usage: projects ROOT");
    // Checked before loading, so that a mistyped root is reported as such and not as a Projects
    // folder that cannot be made.
    if (!fs::is_directory(fs::path(arguments[0])))
        throw std::invalid_argument("\"" + arguments[0] + "\" is not a folder");
    // The kernel's modules and the switch for rebar-scanner files are state shared by the whole
    // process, and both must be set before Load lists the files.
    Mr50Kernel::Instance().CreateDefaultModules();
    ListMirelScans = true;
    LocalProjectContainer container(FromPath(fs::path(arguments[0])));
    if (!container.Load(nullptr))
        throw std::runtime_error("the Projects folder of \"" + arguments[0] + "\" cannot be made");

    std::vector<std::shared_ptr<Project>> projects;
    for (int index = 0; index < static_cast<int>(container.GetCount()); ++index)
        projects.push_back(container.GetProjectAt(index));
    std::sort(projects.begin(), projects.end(),
              [](const auto& a, const auto& b) { return a->GetFolderName() < b->GetFolderName(); });
    Json::Value out;
    out["projectInfosValid"] = container.AreProjectInfosValid();
    // An empty container likewise gives an empty array, so a reader can loop over it without a
    // special case.
    out["projects"] = Json::Value(Json::arrayValue);
    for (const auto& project : projects)
        out["projects"].append(ProjectJson(*project));
    std::cout << ToStyledJson(out);
    return 0;
}

const KdTool::Command::Registration registration{
    "projects",
    {"ROOT", "prints the projects below ROOT/Projects with their information and scans as JSON", Run}};
} // namespace
