#pragma once

#include <wx/panel.h>

#include <memory>
#include <vector>

class Project;
class wxStaticText;

// The information of the selected project under a project list: six rows of
// a label and a value, "-" while there is no project.
class TransferProjectInfo : public wxPanel {
public:
    TransferProjectInfo(wxWindow* parent, wxWindowID id);

    void SetProject(const std::shared_ptr<Project>& project);
    void Clear();
    // Names the first value row, as the panel's name does.
    void SetName(const wxString& name) override;
    wxString GetValue(size_t row) const;

private:
    std::vector<wxStaticText*> values_;
};

// The empty pane under each scan list, kept so that both sides line up.
class TransferScanInfo : public wxPanel {
public:
    TransferScanInfo(wxWindow* parent, wxWindowID id);
};
