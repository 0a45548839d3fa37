#pragma once

#include <wx/listctrl.h>
#include <wx/timer.h>

#include <vector>

class ListCtrl;
class wxConfigBase;

// One column of a list: its title and its widths in the normal and the
// compact view, each as given and as the user left it. A width of 0 hides the
// column in that view.
struct ListCtrlColumn {
    ListCtrlColumn(const wxString& title, int normalWidth, int compactWidth)
        : title(title), defaultNormalWidth(normalWidth), defaultCompactWidth(compactWidth),
          normalWidth(normalWidth), compactWidth(compactWidth) {}

    wxString title;
    int defaultNormalWidth;
    int defaultCompactWidth;
    int normalWidth;
    int compactWidth;
};

// Told which list received the keyboard focus.
class Observer {
public:
    virtual void Update(ListCtrl& list) = 0;
    virtual ~Observer() = default;
};

// Forwards Update to an owner object's member.
template <typename Owner> class ObserverIndirect : public Observer {
public:
    ObserverIndirect(Owner& owner, void (Owner::*method)(ListCtrl&)) : owner_(owner), method_(method) {}
    void Update(ListCtrl& list) override { (owner_.*method_)(list); }

private:
    Owner& owner_;
    void (Owner::*method_)(ListCtrl&);
};

// Observers in attachment order, not owned.
class Subject {
public:
    virtual ~Subject() { observers_.clear(); }
    void Attach(Observer* observer) { observers_.push_back(observer); }

protected:
    std::vector<Observer*> observers_;
};

// Notifies with the list that owns it.
template <typename Owned> class SubjectIndirect : public Subject {
public:
    explicit SubjectIndirect(Owned& owned) : owned_(owned) {}
    void Notify() {
        for (Observer* observer : observers_)
            observer->Update(owned_);
    }

private:
    Owned& owned_;
};

// Column widths (0 for a hidden column) scaled down in proportion so that
// together they take `available` pixels, the last shown column what rounding
// leaves; unchanged when they fit already.
std::vector<int> ShareColumnWidths(const std::vector<int>& widths, int available);

// The program's list view: a table of columns with a normal and a compact
// width each, the sort column marked with an arrow in its header, and sort
// column, direction and widths kept in the settings under the list's group.
// The owner sorts the rows when the column-click event reaches it.
class ListCtrl : public wxListCtrl {
public:
    ListCtrl();
    ListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = kDefaultStyle,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = wxListCtrlNameStr);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = kDefaultStyle,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = wxListCtrlNameStr);

    // The first table given is kept; later calls only rebuild the columns
    // from their default widths.
    void SetColumns(const std::vector<ListCtrlColumn>& columns);
    void SetCompact(bool compact) { compact_ = compact; }
    bool IsCompact() const { return compact_; }
    void StoreColumnWidths();
    // Also fits the columns to their texts.
    void ApplyColumnWidths();
    // Once filled, a shown column too narrow for its header or a cell's text
    // is widened to fit, and the last shown column takes the width that is
    // left; hidden columns stay hidden. In the compact view, where the list
    // shares the window with the other side, columns that would run out of
    // sight share the list's width instead.
    void FitColumns();
    // Replaces the view-mode bits (icon, small icon, list, report).
    void SetViewStyle(long viewBits);
    void SelectAll();
    void DeselectAll();
    void InvertSelection();

    // Keys are the group followed by "SortColumn", "SortAscending" and
    // "/columns/Compact-<i>", "/columns/Normal-<i>".
    void SetSettingsGroup(const wxString& group) { group_ = group; }
    void SaveLayout(wxConfigBase& config) const;
    // Missing keys keep the present values; re-sorts once.
    void LoadLayout(wxConfigBase& config);
    void Resort();

    int GetSortColumn() const { return sortColumn_; }
    bool IsAscending() const { return ascending_; }
    const std::vector<ListCtrlColumn>& GetColumnTable() const { return columns_; }
    SubjectIndirect<ListCtrl>& GetSubject() { return subject_; }

    static constexpr long kDefaultStyle = wxLC_REPORT | wxLC_SINGLE_SEL | wxFULL_REPAINT_ON_RESIZE;

private:
    bool IsReport() const { return (style_ & wxLC_REPORT) != 0; }
    int CurrentWidth(const ListCtrlColumn& column) const;
    long NextSelected(long row) const;
    // The width the column's header and texts need, the icon included.
    int ContentWidth(int column) const;
    void StretchLastColumn();

    void OnSetFocus(wxFocusEvent& event);
    // F2 edits the label of the first selected row in a list whose labels
    // can be edited.
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    // A plain click selects only the clicked row; a slow second click on
    // the one selected row edits its label.
    void OnRowsLeftDown(wxMouseEvent& event);
    void OnRowsLeftUp(wxMouseEvent& event);
    // A right-click acts on the row under the pointer: a row outside the
    // selection becomes the only selected one, a row in it keeps the
    // selection; either way it becomes the current row. Off the rows the
    // selection stays.
    void OnRowsRightDown(wxMouseEvent& event);
    void OnRowsDoubleClick(wxMouseEvent& event);
    void OnRenameTimer(wxTimerEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnColumnEndDrag(wxListEvent& event);

    int sortColumn_ = 0;
    bool ascending_ = true;
    bool compact_ = false;
    int lastShownColumn_ = -1;
    long renameRow_ = -1;
    wxTimer renameTimer_{this};
    int lastColumnContentWidth_ = 0;
    long style_;
    std::vector<ListCtrlColumn> columns_;
    SubjectIndirect<ListCtrl> subject_;
    wxString group_;

    wxDECLARE_DYNAMIC_CLASS(ListCtrl);
    wxDECLARE_EVENT_TABLE();
};
