/*
 * Fills the rows of the project and scan lists and hands out their items' paths for comparison,
 * path arrays, file data objects and semicolon-separated text. UpdateItem rewrites one existing
 * row from the item GetItem returns for it, and leaves the row alone when there is none. The same
 * code serves narrow and wide lists, with the column count deciding how much is written.
 */
#include "pc/transfer/ProjectListCtrl.h"

#include <wx/dataobj.h>
#include <wx/filename.h>

namespace {

void AppendPath(const wxString& path, wxString& text) {
    // The separator goes before each path but the first: /a and then /b give /a;/b.
    if (!text.empty())
        text += ";";
    text += path;
}

} // namespace

void ProjectListCtrl::UpdateItem(long row) {
    const std::shared_ptr<Project> project = GetItem(row);
    if (!project)
        return;
    const ProjectInfo& info = project->GetInfo();
    wxString name = info.GetProjectname();
    name.Trim(true);
    // A blank name falls back to the last part of the path: /data/Bridge shows Bridge, while an
    // empty path or one ending in a separator yields nothing and ends as a question mark.
    if (name.empty())
        name = wxFileName(project->GetPath()).GetFullName();
    if (name.empty())
        name = "?";
    SetItem(row, 0, name);
    SetItem(row, 1, info.GetObject());
    if (GetColumnCount() > 2) {
        SetItem(row, 2, info.GetLocation());
        SetItem(row, 3, info.GetOperator());
        SetItem(row, 4, info.GetCustomer());
        SetItem(row, 5, wxString::Format("%d", project->GetScanCount()));
    }
}

bool ProjectListCtrl::HasPath(const Project& item, const wxString& path) const {
    return item.GetPath() == path;
}

void ProjectListCtrl::CollectPath(const Project& item, wxArrayString& paths) const {
    paths.Add(item.GetPath());
}

void ProjectListCtrl::AddPathToDataObject(const Project& item, wxFileDataObject& data) const {
    data.AddFile(item.GetPath());
}

void ProjectListCtrl::AppendPathToText(const Project& item, wxString& text) const {
    AppendPath(item.GetPath(), text);
}

void ScanListCtrl::UpdateItem(long row) {
    const std::shared_ptr<Scan> scan = GetItem(row);
    if (!scan)
        return;
    SetItem(row, 0, scan->GetName());
    const wxDateTime& date = scan->GetDateTime();
    wxString dateText = "-";
    if (date.IsValid()) {
        dateText = date.FormatISODate();
        if (GetColumnCount() > 2)
            dateText += " " + date.FormatISOTime();
    }
    // Columns beyond the label exist only in report mode, so other modes stop after the name.
    if (!HasFlag(wxLC_REPORT))
        return;
    SetItem(row, 1, dateText);
    if (GetColumnCount() > 2) {
        SetItem(row, 2, scan->GetFileName());
        wxString comment = scan->GetComment();
        comment.Replace("\n", " ");
        SetItem(row, 3, comment);
    }
}

bool ScanListCtrl::HasPath(const Scan& item, const wxString& path) const {
    return item.GetFullPath() == path;
}

void ScanListCtrl::CollectPath(const Scan& item, wxArrayString& paths) const {
    paths.Add(item.GetFullPath());
}

void ScanListCtrl::AddPathToDataObject(const Scan& item, wxFileDataObject& data) const {
    data.AddFile(item.GetFullPath());
}

void ScanListCtrl::AppendPathToText(const Scan& item, wxString& text) const {
    AppendPath(item.GetFullPath(), text);
}
