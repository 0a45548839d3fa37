#pragma once

#include "pc/workspace/PropertiesFrame.h"

class wxListCtrl;
class wxListEvent;
class wxMouseEvent;
class wxToolBar;
class wxUpdateUIEvent;

// What tells the annotation page from the drill-hole page: ids, texts and the
// model operations of the marker kind (defined with the pages).
struct MarkerKind;

// A property page that lists the markers of one kind of the open scan and
// adds, deletes and edits them at the model's cursor. The selected row and
// the marker at the cursor are kept the same marker both ways.
class PropertiesMarkers : public PropertiesFrame {
public:
    void OnModelChanged(int changeType) override;
    void OnUnitsChanged() override;

    void UpdateColumnHeaders();
    void UpdateList();
    // Opens the marker edit dialog for the record at the list index; an
    // index that names no record does nothing.
    void EditMarker(int index);
    // The kind's name, " #" and the 1-based index.
    wxString GetMarkerLabel(int index) const;

    wxToolBar* GetToolBar() const { return toolBar_; }
    wxListCtrl* GetList() const { return list_; }

protected:
    explicit PropertiesMarkers(const MarkerKind& kind) : kind_(kind) {}
    bool CreatePage(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);

private:
    void CreateControls();
    // Selects and focuses a row the list has and gives the list the focus.
    void SelectRow(long row);

    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnDeleteAll(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnUpdateAdd(wxUpdateUIEvent& event);
    void OnUpdateAtCursor(wxUpdateUIEvent& event);
    void OnUpdateDeleteAll(wxUpdateUIEvent& event);
    void OnUpdatePage(wxUpdateUIEvent& event);
    void OnListItemSelected(wxListEvent& event);
    void OnListDoubleClick(wxMouseEvent& event);

    const MarkerKind& kind_;
    wxToolBar* toolBar_ = nullptr;
    wxListCtrl* list_ = nullptr;
    bool following_ = false; // the page selects a row after the cursor

    wxDECLARE_ABSTRACT_CLASS(PropertiesMarkers);
};

// The annotations of the open scan: X, Y and Z columns, several rows may be
// selected.
class PropertiesAnnotations : public PropertiesMarkers {
public:
    enum Ids {
        ID = 12400,
        ID_TOOLBAR = 12401,
        ID_ADD = 12402,
        ID_DELETE = 12403,
        ID_DELETE_ALL = 12404,
        ID_EDIT = 12405,
        ID_LIST = 12406
    };

    PropertiesAnnotations();
    PropertiesAnnotations(wxWindow* parent, wxWindowID id = ID, const wxString& caption = wxEmptyString,
                          const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxHSCROLL | wxVSCROLL);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxString& caption = wxEmptyString,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxHSCROLL | wxVSCROLL);

    void EditAnnotation(int index) { EditMarker(index); }

    wxDECLARE_DYNAMIC_CLASS(PropertiesAnnotations);
};

// The drill holes of the open scan: X and Y columns, one row selected.
class PropertiesDrillHoles : public PropertiesMarkers {
public:
    enum Ids {
        ID = 12300,
        ID_TOOLBAR = 12301,
        ID_ADD = 12302,
        ID_DELETE = 12303,
        ID_DELETE_ALL = 12304,
        ID_EDIT = 12305,
        ID_LIST = 12306
    };

    PropertiesDrillHoles();
    PropertiesDrillHoles(wxWindow* parent, wxWindowID id = ID, const wxString& caption = wxEmptyString,
                         const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxHSCROLL | wxVSCROLL);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxString& caption = wxEmptyString,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxHSCROLL | wxVSCROLL);

    void EditDrillhole(int index) { EditMarker(index); }

    wxDECLARE_DYNAMIC_CLASS(PropertiesDrillHoles);
};
