/*
 * Names project folders, finds scans within a project and copies or deletes them. The copy methods
 * check their target, leave the file work to CopyScanToDir or CopyAllScansToDir, and reload the
 * target's scan list when the target is a project and not just a folder. Deleting goes by index
 * through DeleteScanAt. Most failures are reported as false, a failed search as null or -1.
 */
#include "base/project/Project.h"

#include "base/project/PathText.h"
#include "base/project/ProjManOpController.h"
#include "base/project/Scan.h"
#include "base/project/ScanNames.h"
#include "base/project/StagedCopy.h"

#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

bool ListMirelScans = false;

namespace {
namespace fs = std::filesystem;

const wxString FolderPrefix = "PRJ_";

bool Exists(const wxString& path) {
    std::error_code error;
    return fs::exists(ToPath(path), error);
}
} // namespace

wxString MakeProjectFolderPath(const wxString& name, const wxString& parentFolder) {
    wxString rest = name;
    // The prefix is recognised in any case and put back in capitals, so it is never doubled:
    // "prj_Bridge" becomes PRJ_Bridge, or PRJ_Bridge1 and then PRJ_Bridge2 while the name is
    // taken.
    if (rest.Left(FolderPrefix.length()).Upper() == FolderPrefix)
        rest = rest.Mid(FolderPrefix.length());
    const wxString base = FolderPrefix + SanitizeName(rest);
    const fs::path parent = ToPath(parentFolder);
    wxString path = FromPath(parent / ToPath(base));
    for (int number = 1; Exists(path); ++number)
        path = FromPath(parent / ToPath(wxString::Format("%s%d", base, number)));
    return path;
}

wxString MakeUniqueTimestampedPath(const wxString& fileName, const wxString& folder) {
    wxFileName path(folder, fileName);
    // A free name is returned unchanged. Otherwise a.wav becomes a_2024-05-01_101500.wav, and a
    // name still taken gets a further stamp after the first. The extension stays, since only the
    // name part changes.
    while (Exists(path.GetFullPath())) {
        const wxDateTime now = wxDateTime::Now();
        path.SetName(path.GetName() + "_" + now.Format("%Y-%m-%d") + "_" + now.Format("%H%M%S"));
    }
    return path.GetFullPath();
}

Project::~Project() = default;

wxString Project::GetName() const {
    wxString name = info_.GetProjectname();
    if (name.empty())
        name = GetFolderName();
    // The rest after the prefix replaces name; without the prefix name stays as it is.
    name.StartsWith(FolderPrefix, &name);
    return name;
}

wxString Project::GetFolderName() const { return wxFileName(path_).GetFullName(); }

std::shared_ptr<Scan> Project::GetScanAt(int index) const {
    if (index < 0 || index >= GetScanCount())
        return nullptr;
    return scans_[static_cast<std::size_t>(index)];
}

// Compares the pointers, so another object for the same file is not found and gives -1.
int Project::IndexOfScan(const std::shared_ptr<Scan>& scan) const {
    const auto found = std::find(scans_.begin(), scans_.end(), scan);
    return found == scans_.end() ? -1 : static_cast<int>(found - scans_.begin());
}

// Upper and lower case count as equal, and the first match in list order wins.
std::shared_ptr<Scan> Project::FindScanByBaseName(const wxString& baseName) const {
    for (const auto& scan : scans_)
        if (scan->GetBaseName().IsSameAs(baseName, false))
            return scan;
    return nullptr;
}

std::shared_ptr<Scan> Project::FindScanByName(const wxString& name) const {
    for (const auto& scan : scans_)
        if (scan->GetName().IsSameAs(name, false))
            return scan;
    return nullptr;
}

void Project::FillEmptyProjectname() {
    if (info_.GetProjectname().empty())
        info_.SetProjectname(wxFileName(path_).GetName());
}

bool Project::PrepareTargetFolder(const wxString& targetProjectsFolder, wxString& outFolder) {
    // Cleared first, so that a refused target leaves it empty. It is set before the folder is made
    // and so may hold a path even when the result is false.
    outFolder.clear();
    if (!IsValid() || targetProjectsFolder.empty() ||
        ::access(ToPath(targetProjectsFolder).c_str(), W_OK) != 0)
        return false;
    outFolder = FromPath(ToPath(targetProjectsFolder) / ToPath(wxFileName(path_).GetName()));
    std::error_code error;
    // An existing folder is tested for first, because create_directory returns false for it as
    // well.
    if (!fs::is_directory(ToPath(outFolder), error) && !fs::create_directory(ToPath(outFolder), error))
        return false;
    const fs::path targetInfo = ToPath(ProjectInfo::MakeInfoFilePath(outFolder));
    // An information file already in the target is kept. Otherwise this project's own file is
    // copied, and the texts in memory are written only when it has none.
    if (fs::exists(targetInfo, error))
        return true;
    const fs::path ownInfo = ToPath(GetInfoFilePath());
    if (fs::exists(ownInfo, error))
        return CopyFileVerified(ownInfo, targetInfo);
    return info_.Write(outFolder);
}

bool Project::CopyScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target, bool backup,
                       ProjManOpController* controller, bool move) {
    if (!scan || !target || !target->IsValid())
        return false;
    if (!CopyScanToDir(scan, target->GetPath(), backup, controller, move))
        return false;
    // The files were copied by path, so the target object learns of the new scan only by reading
    // its folder again.
    target->LoadScans(nullptr);
    return true;
}

bool Project::CopyScanAt(int index, const wxString& targetFolder, bool backup,
                         ProjManOpController* controller, bool move) {
    // An index out of range gives null and so false, before anything is copied.
    const std::shared_ptr<Scan> scan = GetScanAt(index);
    return scan && CopyScanToDir(scan, targetFolder, backup, controller, move);
}

bool Project::CopyAllScans(const std::shared_ptr<Project>& target, bool backup,
                           ProjManOpController* controller, bool move) {
    if (!target || !target->IsValid())
        return false;
    if (!CopyAllScansToDir(target->GetPath(), backup, controller, move))
        return false;
    target->LoadScans(nullptr);
    return true;
}

bool Project::DeleteScanAt(int index) {
    const std::shared_ptr<Scan> scan = GetScanAt(index);
    return scan && DeleteScan(scan);
}

bool Project::DeleteAllScans() {
    // Runs from the last scan to the first, so that a removed entry does not shift those still to
    // come. The first failure ends the loop and leaves the counts below untouched.
    for (int index = GetScanCount() - 1; index >= 0; --index)
        if (!DeleteScanAt(index))
            return false;
    radarScanCount_ = 0;
    rebarScanCount_ = 0;
    return true;
}

bool Project::RestoreDefaultInfo() { return false; }
