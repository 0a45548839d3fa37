/*
 * Builds a dialog of six text fields and moves their contents between the fields and one project.
 * wxWidgets calls TransferDataToWindow when the dialog is initialised and TransferDataFromWindow
 * when OK is accepted, so Cancel leaves the project alone. The field array, the labels and the
 * accessor table share one index order, and a change to one must be made in all three.
 */
#include "pc/transfer/ProjectInfoEditor.h"

#include "base/project/Project.h"
#include "base/project/ProjectContainer.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

wxString Trimmed(wxString text) {
    text.Trim(true).Trim(false);
    return text;
}

// The information's texts in the order of the fields.
struct Text {
    const wxString& (ProjectInfo::*get)() const;
    void (ProjectInfo::*set)(const wxString&);
};
// Pairs each getter with its setter, so both transfer loops read and write the same text for field
// i; entry 0 must stay the name, which OnUpdateOK reads from fields_[0].
constexpr Text kTexts[] = {{&ProjectInfo::GetProjectname, &ProjectInfo::SetProjectname},
                           {&ProjectInfo::GetLocation, &ProjectInfo::SetLocation},
                           {&ProjectInfo::GetObject, &ProjectInfo::SetObject},
                           {&ProjectInfo::GetCustomer, &ProjectInfo::SetCustomer},
                           {&ProjectInfo::GetOperator, &ProjectInfo::SetOperator},
                           {&ProjectInfo::GetComment, &ProjectInfo::SetComment}};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ProjectInfoEditor, wxDialog);

wxBEGIN_EVENT_TABLE(ProjectInfoEditor, wxDialog) EVT_UPDATE_UI(wxID_OK, ProjectInfoEditor::OnUpdateOK)
    wxEND_EVENT_TABLE()

        ProjectInfoEditor::ProjectInfoEditor(Project* project, wxWindow* parent, wxWindowID id,
                                             const wxString& title, const wxPoint& position,
                                             const wxSize& size, long style)
    : project_(project) {
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, id, title, position, size, style);
    CreateControls();
    // Fits the dialog to its contents and makes that its minimum size, so the controls must exist
    // by now; centring comes after because it depends on the final size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void ProjectInfoEditor::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    const wxString labels[] = {_("Name"),     _("Location"), _("Object"),
                               _("Customer"), _("Operator"), _("Comment")};
    for (int i = 0; i < 6; ++i) {
        const bool comment = i == 5;
        auto* label = new wxStaticText(this, wxID_STATIC, labels[i]);
        grid->Add(label, 0,
                  comment ? wxALIGN_TOP | wxALL : wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        // Ids run on from kNameId, so the comment at index 5 gets 11301 + 5 = 11306, which is
        // kCommentId.
        fields_[i] =
            new wxTextCtrl(this, kNameId + i, wxEmptyString, wxDefaultPosition,
                           comment ? wxSize(-1, 100) : wxSize(300, -1), comment ? wxTE_MULTILINE : 0);
        grid->Add(fields_[i], 1, comment ? wxEXPAND | wxALL : wxEXPAND | wxFIXED_MINSIZE | wxALL, 5);
    }
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

bool ProjectInfoEditor::TransferDataToWindow() {
    if (!project_)
        return false;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->SetValue((project_->GetInfo().*kTexts[i].get)());
    return true;
}

bool ProjectInfoEditor::TransferDataFromWindow() {
    if (!project_)
        return false;
    // Works on a copy, so information without a field here survives and the project takes all
    // texts in one SetInfo.
    ProjectInfo info = project_->GetInfo();
    for (std::size_t i = 0; i < fields_.size(); ++i)
        (info.*kTexts[i].set)(Trimmed(fields_[i]->GetValue()));
    project_->SetInfo(info);
    return true;
}

void ProjectInfoEditor::OnUpdateOK(wxUpdateUIEvent& event) {
    const wxString name = Trimmed(fields_[0]->GetValue());
    if (!project_ || !project_->GetContainer() || name.empty()) {
        event.Enable(false);
        return;
    }
    // A name that differs from the current one only in case is let through before the lookup,
    // which could otherwise find this very project; so bridge may become Bridge.
    event.Enable(name.IsSameAs(project_->GetInfo().GetProjectname(), false) ||
                 !project_->GetContainer()->FindProjectByName(name));
}
