/*
 * Shows the model's snapshots as a list of names and turns toolbar commands and row activation
 * into calls on the model. Rows hold nothing but the name, which the handlers read back to tell
 * the model which snapshot is meant. Deleting refills the whole list from the model, while adding
 * inserts one row at the index the model returns. That insertion needs the rows to be in the
 * model's order beforehand.
 */
#include "pc/workspace/SnapshotsDialog.h"

#include "base/model/Model.h"
#include "common/Log.h"
#include "pc/wx/GuiHelpers.h"
#include "pc/wx/StandardDialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <string>
#include <vector>

namespace {

// The process's model is always the program's model.
Model& TheModel() { return static_cast<Model&>(*Model::GetInstance()); }

// Reverses the FromUTF8 conversion made when the row was inserted, since the model looks snapshots
// up by their UTF-8 name.
std::string ItemName(const wxListCtrl& list, long item) { return list.GetItemText(item).utf8_string(); }

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(SnapshotsDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SnapshotsDialog, wxDialog)
    EVT_MENU(SnapshotsDialog::ID_ADD, SnapshotsDialog::OnAdd)
    EVT_MENU(SnapshotsDialog::ID_DELETE, SnapshotsDialog::OnDelete)
    EVT_UPDATE_UI(SnapshotsDialog::ID_DELETE, SnapshotsDialog::OnUpdateDelete)
    EVT_MENU(SnapshotsDialog::ID_DELETE_ALL, SnapshotsDialog::OnDeleteAll)
    EVT_UPDATE_UI(SnapshotsDialog::ID_DELETE_ALL, SnapshotsDialog::OnUpdateDeleteAll)
    EVT_LIST_ITEM_ACTIVATED(SnapshotsDialog::ID_LIST, SnapshotsDialog::OnActivate)
wxEND_EVENT_TABLE()
    // clang-format on

    SnapshotsDialog::SnapshotsDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                     const wxPoint& position, const wxSize& size, long style) {
    Create(parent, id, caption, position, size, style);
}

bool SnapshotsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                             const wxPoint& position, const wxSize& size, long style) {
    return CreateStandardDialog(*this, parent, id, caption, position, size, style,
                                [this] { CreateControls(); });
}

void SnapshotsDialog::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* tools =
        new wxToolBar(this, ID_TOOLBAR, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_FLAT);
    tools->AddTool(ID_ADD, wxEmptyString, GetResourceBitmap("res/tb_add.png"),
                   "Add a snapshot from current settings");
    tools->AddTool(ID_DELETE, wxEmptyString, GetResourceBitmap("res/tb_delete.png"),
                   "Delete selected snapshot");
    tools->AddTool(ID_DELETE_ALL, wxEmptyString, GetResourceBitmap("res/tb_delete_all.png"),
                   "Delete all snapshots");
    tools->AddTool(ID_EDIT, wxEmptyString, GetResourceBitmap("res/tb_edit.png"), "Edit selected snapshot");
    tools->EnableTool(ID_EDIT, false);
    tools->Realize();
    sizer->Add(tools, 1, wxGROW | wxLEFT | wxRIGHT | wxTOP, 5);

    // With single selection OnDelete finds at most one row.
    list_ = new wxListCtrl(this, ID_LIST, wxDefaultPosition, wxSize(250, 300),
                           wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    // A report view shows its rows in columns, so one has to exist before Fill inserts items. The
    // header is hidden, which is why the title is empty.
    list_->InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 240);
    sizer->Add(list_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "&Close"));
    buttons->Realize();
    sizer->Add(buttons, 0, wxGROW | wxALL, 5);
    // Comes last because it needs list_ to exist.
    Fill();
}

// Clearing the rows also drops the selection, so after each refill the delete tool stays disabled
// until a row is selected again.
void SnapshotsDialog::Fill() {
    list_->DeleteAllItems();
    const Model& model = TheModel();
    const int count = model.GetSnapshotCount();
    for (int i = 0; i < count; ++i)
        list_->InsertItem(i, wxString::FromUTF8(model.GetSnapshotByIndex(i).name));
}

void SnapshotsDialog::OnAdd(wxCommandEvent&) {
    wxBusyCursor busy;
    // A negative index means failure: it is logged and the list stays as it was. Otherwise the
    // index serves both as the model's position and as the row, so with three rows an index of 3
    // appends and 0 pushes the others down.
    const int index = TheModel().AddSnapshot();
    if (index < 0) {
        Log::Write(Log::error, "SnapshotsDialog", "The snapshot could not be added.");
        return;
    }
    list_->InsertItem(index, wxString::FromUTF8(TheModel().GetSnapshotByIndex(index).name));
    // The third argument is the mask of states to change and the second their new values; passing
    // the same flags in both turns selection and focus on. The new snapshot can then be deleted
    // straight away.
    list_->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void SnapshotsDialog::OnDelete(wxCommandEvent&) {
    // The names are copied out before the model changes, so the search over the rows is finished
    // when the first deletion runs. It starts at -1 to include row 0 and gets -1 back when no
    // selected row is left.
    std::vector<std::string> names;
    for (long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
         item = list_->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        names.push_back(ItemName(*list_, item));
    for (const std::string& name : names)
        TheModel().DeleteSnapshot(name);
    Fill();
}

void SnapshotsDialog::OnDeleteAll(wxCommandEvent&) {
    wxBusyCursor busy;
    // Disables the program's top-level windows, so no second command can start during the
    // deletions. Its destructor enables them again when the handler returns, after the refill.
    wxWindowDisabler disabler;
    // One pass over the names listed; what the file kept shows again below.
    for (long item = 0; item < list_->GetItemCount(); ++item)
        TheModel().DeleteSnapshot(ItemName(*list_, item));
    Fill();
}

// Called for a double click or Enter on a row. Neither the list nor the dialog changes here; the
// name goes to the model while other input is held off until it returns.
void SnapshotsDialog::OnActivate(wxListEvent& event) {
    wxBusyCursor busy;
    wxWindowDisabler disabler;
    TheModel().RestoreSnapshot(ItemName(*list_, event.GetIndex()));
}

// Update handlers run again and again in idle time, so they should stay as cheap as this count.
void SnapshotsDialog::OnUpdateDelete(wxUpdateUIEvent& event) {
    event.Enable(list_->GetSelectedItemCount() > 0);
}

// Asks the model instead of counting rows, so the tool follows the snapshots that really exist
// even before the list is refilled.
void SnapshotsDialog::OnUpdateDeleteAll(wxUpdateUIEvent& event) {
    event.Enable(TheModel().GetSnapshotCount() > 0);
}
