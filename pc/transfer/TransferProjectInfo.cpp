/*
 * Shows the details of one project as rows of a label and a value, and supplies a second pane that
 * holds no rows. The constructor creates one value text per label and keeps it in values_;
 * SetProject, Clear, SetName and GetValue then reach the rows by their place in that vector.
 */
#include "pc/transfer/TransferProjectInfo.h"

#include "base/project/Project.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

TransferProjectInfo::TransferProjectInfo(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {
    auto* grid = new wxFlexGridSizer(6, 2, 0, 0);
    grid->AddGrowableCol(1);
    for (const wxString& label :
         {_("Name"), _("Location"), _("Object"), _("Customer"), _("Operator"), _("Date/Time")}) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label, wxDefaultPosition, wxSize(100, -1)), 0,
                  wxALIGN_CENTER_VERTICAL);
        values_.push_back(new wxStaticText(this, wxID_STATIC, "-"));
        grid->Add(values_.back(), 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    }
    SetSizer(grid);
}

void TransferProjectInfo::SetProject(const std::shared_ptr<Project>& project) {
    if (!project) {
        Clear();
        return;
    }
    const ProjectInfo& info = project->GetInfo();
    // Must follow the order and number of the constructor's labels, since the loop below indexes
    // this array up to values_.size().
    const wxString texts[] = {
        info.GetProjectname(), info.GetLocation(),
        info.GetObject(),      info.GetCustomer(),
        info.GetOperator(),    info.GetCreationDate().IsValid() ? info.GetCreationDateText() : wxString("-")};
    for (size_t row = 0; row < values_.size(); ++row)
        values_[row]->SetLabel(texts[row]);
}

void TransferProjectInfo::Clear() {
    for (wxStaticText* value : values_)
        value->SetLabel("-");
}

// Writes row 0, the "Name" row, and does not pass the name on to wxPanel.
void TransferProjectInfo::SetName(const wxString& name) {
    if (!values_.empty())
        values_[0]->SetLabel(name);
}

// A row past the end gives an empty text.
wxString TransferProjectInfo::GetValue(size_t row) const {
    return row < values_.size() ? values_[row]->GetLabel() : wxString();
}

TransferScanInfo::TransferScanInfo(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER) {
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    SetSizer(grid);
}
