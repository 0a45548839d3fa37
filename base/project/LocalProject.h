#pragma once

#include "base/project/Project.h"

// A project folder on a local or removable disk: the archive on the PC as
// well as the drives the device writes.
class LocalProject : public Project {
public:
    using Project::Project;

    bool IsValid() const override;
    // Keeps the scan objects of files still there, so that what they read
    // stays cached; a folder that cannot be listed lists no scans.
    bool LoadScans(ProjManOpController* controller) override;
    bool SaveInfo(bool renameFolder) override;
    bool CopyTo(const wxString& targetProjectsFolder, bool merge, bool backup,
                ProjManOpController* controller, bool move) override;
    bool CopyScanToDir(const std::shared_ptr<Scan>& scan, const wxString& targetFolder, bool backup,
                       ProjManOpController* controller, bool move) override;
    bool CopyAllScansToDir(const wxString& targetFolder, bool backup, ProjManOpController* controller,
                           bool move) override;
    // Also drops listed objects of the same file, so that a scan moved
    // through a fresh object leaves no stale entry.
    bool DeleteScan(const std::shared_ptr<Scan>& scan) override;
    bool HasFile(const wxString& name) const override;
    // Symbolic links are neither followed nor counted.
    std::uint64_t GetTotalSize() const override;
    std::uint64_t GetScanSize(const std::shared_ptr<Scan>& scan) const override;
    // An information file that could not be read is kept as
    // "ProjectInfo.~jpr" before it is rewritten: it may belong to another
    // product sharing the drive.
    bool RestoreDefaultInfo() override;
    wxString GetInfoFilePath() const override;
};
