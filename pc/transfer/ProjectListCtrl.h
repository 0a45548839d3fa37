#pragma once

#include "base/project/Project.h"
#include "base/project/Scan.h"
#include "pc/wx/ListCtrlType.h"

// Projects by name, object and, with more than two columns, location,
// operator, customer and scan count. A project's path is its folder.
class ProjectListCtrl : public ListCtrlType<Project> {
public:
    using ListCtrlType<Project>::ListCtrlType;

    void UpdateItem(long row) override;
    bool HasPath(const Project& item, const wxString& path) const override;
    void CollectPath(const Project& item, wxArrayString& paths) const override;
    void AddPathToDataObject(const Project& item, wxFileDataObject& data) const override;
    void AppendPathToText(const Project& item, wxString& text) const override;
};

// Scans by name and date and, with more than two columns, file name and
// comment on one line. A scan's path is its file's full path.
class ScanListCtrl : public ListCtrlType<Scan> {
public:
    using ListCtrlType<Scan>::ListCtrlType;

    void UpdateItem(long row) override;
    bool HasPath(const Scan& item, const wxString& path) const override;
    void CollectPath(const Scan& item, wxArrayString& paths) const override;
    void AddPathToDataObject(const Scan& item, wxFileDataObject& data) const override;
    void AppendPathToText(const Scan& item, wxString& text) const override;
};
