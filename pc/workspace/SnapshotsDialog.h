#pragma once

#include <wx/dialog.h>

class wxListCtrl;
class wxListEvent;
class wxUpdateUIEvent;

// Lists the snapshots of the scan open in the analysis page and adds, deletes
// and applies them through the model. The list always shows what the model
// reports after an operation, so an operation that failed in the file leaves
// no item that is not there.
class SnapshotsDialog : public wxDialog {
public:
    enum Ids {
        ID = 13400,
        ID_TOOLBAR = 13401,
        ID_ADD = 13402,
        ID_DELETE = 13403,
        ID_DELETE_ALL = 13404,
        ID_EDIT = 13405,
        ID_LIST = 13406
    };

    SnapshotsDialog() = default;
    SnapshotsDialog(wxWindow* parent, wxWindowID id = ID, const wxString& caption = "Snapshots",
                    const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxString& caption = "Snapshots",
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    wxListCtrl* GetList() const { return list_; }

private:
    void CreateControls();
    // The list again from the model's snapshots, in its order.
    void Fill();

    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnDeleteAll(wxCommandEvent& event);
    void OnActivate(wxListEvent& event);
    void OnUpdateDelete(wxUpdateUIEvent& event);
    void OnUpdateDeleteAll(wxUpdateUIEvent& event);

    wxListCtrl* list_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(SnapshotsDialog);
    wxDECLARE_EVENT_TABLE();
};
