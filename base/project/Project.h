#pragma once

#include "base/project/ProjectInfo.h"

#include <wx/string.h>

#include <utility>

// One project folder. So far what its scans and the project list need: the
// folder, its information texts and how many scans it lists.
class Project {
public:
    explicit Project(const wxString& path) : path_(path) {}
    virtual ~Project() = default;

    const wxString& GetPath() const { return path_; }
    const ProjectInfo& GetInfo() const { return info_; }
    void SetInfo(ProjectInfo info) { info_ = std::move(info); }
    int GetScanCount() const { return scanCount_; }
    void SetScanCount(int count) { scanCount_ = count; }

private:
    wxString path_;
    ProjectInfo info_;
    int scanCount_ = 0;
};
