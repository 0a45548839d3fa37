#pragma once

#include <wx/dialog.h>

#include <array>

class Project;
class wxTextCtrl;
class wxUpdateUIEvent;

// Edits the information of one project in place: its name and the free texts.
// OK stays disabled while the name is blank or another project of the same
// container has it. Saving is the caller's business.
class ProjectInfoEditor : public wxDialog {
public:
    enum : int {
        kDialogId = 11300,
        kNameId = 11301,
        kLocationId = 11302,
        kObjectId = 11303,
        kCustomerId = 11304,
        kOperatorId = 11305,
        kCommentId = 11306,
    };

    ProjectInfoEditor() = default;
    // The project must outlive the dialog.
    ProjectInfoEditor(Project* project, wxWindow* parent, wxWindowID id = kDialogId,
                      const wxString& title = _("Project Info"), const wxPoint& position = wxDefaultPosition,
                      const wxSize& size = wxSize(400, 300),
                      long style = wxCAPTION | wxTAB_TRAVERSAL | wxCLOSE_BOX);

    bool TransferDataToWindow() override;
    // Texts are stored trimmed at both ends.
    bool TransferDataFromWindow() override;

private:
    void CreateControls();
    void OnUpdateOK(wxUpdateUIEvent& event);

    Project* project_ = nullptr;
    // Name, location, object, customer, operator, comment.
    std::array<wxTextCtrl*, 6> fields_{};

    wxDECLARE_DYNAMIC_CLASS(ProjectInfoEditor);
    wxDECLARE_EVENT_TABLE();
};
