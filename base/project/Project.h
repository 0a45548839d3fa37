#pragma once

#include "base/project/ProjectInfo.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ProjManOpController;
class ProjectContainer;
class Scan;

// Set while rebar-scanner files are listed beside the radar scans; the
// transfer panel sets it when it starts.
extern bool ListMirelScans;

// Drops a leading "PRJ_" (any case), makes the rest a safe file name and puts
// "PRJ_" before it in the parent folder; a taken name gets 1, 2, 3, ...
// appended (PRJ_Wall, PRJ_Wall1). The file system decides what is taken, so a
// folder differing only in case counts on FAT drives.
wxString MakeProjectFolderPath(const wxString& name, const wxString& parentFolder);
// The file name in the folder; while that is taken, "_YYYY-MM-DD_HHMMSS" of
// now is appended to the base name of the last name tried.
wxString MakeUniqueTimestampedPath(const wxString& fileName, const wxString& folder);

// One project folder: "ProjectInfo.jpr" and the scan files beside it. Copies
// and moves ask the controller, which may be null, and report failure by
// returning false; nothing is thrown.
class Project {
public:
    Project(ProjectContainer* container, const wxString& path) : container_(container), path_(path) {}
    Project(const Project&) = default;
    Project& operator=(const Project&) = default;
    virtual ~Project();

    // The project name, or the folder name while it has none, without a
    // leading "PRJ_".
    virtual wxString GetName() const;
    virtual bool IsValid() const = 0;
    virtual bool LoadScans(ProjManOpController* controller) = 0;
    virtual bool SaveInfo(bool renameFolder) = 0;
    virtual bool CopyTo(const wxString& targetProjectsFolder, bool merge, bool backup,
                        ProjManOpController* controller, bool move) = 0;
    // The folder this project gets in the target Projects folder, made with
    // an information file when missing.
    virtual bool PrepareTargetFolder(const wxString& targetProjectsFolder, wxString& outFolder);
    // The target project lists its scans again afterwards.
    virtual bool CopyScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target,
                          bool backup, ProjManOpController* controller, bool move);
    virtual bool CopyScanAt(int index, const wxString& targetFolder, bool backup,
                            ProjManOpController* controller, bool move);
    // An existing scan of the same base name (zscan, zm or vkf) is replaced
    // only when the controller agrees, and kept as a "~" backup when asked;
    // declined or without a controller the scan is skipped, which is no
    // failure.
    virtual bool CopyScanToDir(const std::shared_ptr<Scan>& scan, const wxString& targetFolder, bool backup,
                               ProjManOpController* controller, bool move) = 0;
    virtual bool CopyAllScans(const std::shared_ptr<Project>& target, bool backup,
                              ProjManOpController* controller, bool move);
    // Asks about the scans from the last to the first; a scan that cannot be
    // copied or a cancel (which answers true) stops the batch before any copy
    // takes its name. A move deletes the sources once their copies are in
    // place.
    virtual bool CopyAllScansToDir(const wxString& targetFolder, bool backup, ProjManOpController* controller,
                                   bool move) = 0;
    virtual bool DeleteScanAt(int index);
    virtual bool DeleteScan(const std::shared_ptr<Scan>& scan) = 0;
    virtual bool DeleteAllScans();
    virtual bool HasFile(const wxString& name) const = 0;
    virtual std::uint64_t GetTotalSize() const = 0;
    virtual std::uint64_t GetScanSize(const std::shared_ptr<Scan>& scan) const = 0;
    virtual bool RestoreDefaultInfo();
    virtual wxString GetInfoFilePath() const = 0;
    // Why the last copy from this project failed, with the system's reason
    // (which file, what the system said); empty after a copy that did not
    // fail.
    const wxString& GetCopyFailure() const { return copyFailure_; }

    ProjectContainer* GetContainer() const { return container_; }
    const wxString& GetPath() const { return path_; }
    // The last path component, extension included.
    wxString GetFolderName() const;
    const ProjectInfo& GetInfo() const { return info_; }
    void SetInfo(ProjectInfo info) { info_ = std::move(info); }
    bool IsInfoValid() const { return infoValid_; }
    int GetScanCount() const { return static_cast<int>(scans_.size()); }
    std::shared_ptr<Scan> GetScanAt(int index) const;
    unsigned GetRadarScanCount() const { return radarScanCount_; }
    unsigned GetRebarScanCount() const { return rebarScanCount_; }
    int IndexOfScan(const std::shared_ptr<Scan>& scan) const;
    // Both compare without case.
    std::shared_ptr<Scan> FindScanByBaseName(const wxString& baseName) const;
    std::shared_ptr<Scan> FindScanByName(const wxString& name) const;
    // Names a project without a name after its folder (extension dropped).
    void FillEmptyProjectname();

protected:
    // Keeps the reason; false, for the copy's result.
    bool FailCopy(const wxString& reason) {
        copyFailure_ = reason;
        return false;
    }

    ProjectContainer* container_;
    wxString path_;
    ProjectInfo info_;
    bool infoValid_ = true;
    std::vector<std::shared_ptr<Scan>> scans_;
    unsigned radarScanCount_ = 0;
    unsigned rebarScanCount_ = 0;
    wxString copyFailure_;
};
