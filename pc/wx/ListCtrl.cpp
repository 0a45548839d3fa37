/*
 * Manages column widths, the sort mark, selection and label editing on top of the toolkit's list
 * control. Widths live in a table with one value per view; they are applied to the control,
 * widened to the texts, and the last shown column then takes what remains of the client width. A
 * header click settles sort column and direction before the event travels on to whoever sorts the
 * rows, and a re-sort replays such a click. The mouse handlers share one remembered row and a
 * timer to tell a slow second click from a double click. Columns must be set before a layout is
 * loaded.
 */
#include "pc/wx/ListCtrl.h"

#include <wx/config.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

#include <algorithm>

namespace {
constexpr long kViewBits = 0x3C;
// OnColumnClick recognises a marked header by either arrow as its first character, so a column
// title must not begin with one itself.
const wxUniChar kUp(0x25B2);
const wxUniChar kDown(0x25BC);
// Room beside a cell's text and between a row's icon and its text, in
// pixels, as the toolkit's list draws them with some slack.
constexpr int kTextMargin = 16;
constexpr int kIconGap = 4;
// A second click on a selected row edits its label once no double click can
// follow any more: the toolkit's double-click time (this when it has none)
// and a little more, in milliseconds.
constexpr int kDoubleClickMilliseconds = 400;
constexpr int kRenameDelay = 100;
} // namespace

// Lets the toolkit create the list by class name through the default constructor; such a list has
// no window until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(ListCtrl, wxListCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(ListCtrl, wxListCtrl)
    EVT_SET_FOCUS(ListCtrl::OnSetFocus)
    EVT_KEY_DOWN(ListCtrl::OnKeyDown)
    EVT_SIZE(ListCtrl::OnSize)
    EVT_LIST_COL_CLICK(wxID_ANY, ListCtrl::OnColumnClick)
    EVT_LIST_COL_END_DRAG(wxID_ANY, ListCtrl::OnColumnEndDrag)
wxEND_EVENT_TABLE()
    // clang-format on

    ListCtrl::ListCtrl()
    : style_(kDefaultStyle), subject_(*this) {}

ListCtrl::ListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxValidator& validator, const wxString& name)
    : style_(style), subject_(*this) {
    Create(parent, id, pos, size, style, validator, name);
}

bool ListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                      const wxValidator& validator, const wxString& name) {
    style_ = style;
    if (!wxListCtrl::Create(parent, id, pos, size, style, validator, name))
        return false;
    // The rows receive the mouse in a window of their own.
    wxWindow* rows = GetMainWindowOfCompositeControl();
    // Each of these mouse handlers skips its event, so the control's own handling still runs
    // afterwards.
    rows->Bind(wxEVT_LEFT_DOWN, &ListCtrl::OnRowsLeftDown, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &ListCtrl::OnRowsRightDown, this);
    rows->Bind(wxEVT_LEFT_UP, &ListCtrl::OnRowsLeftUp, this);
    rows->Bind(wxEVT_LEFT_DCLICK, &ListCtrl::OnRowsDoubleClick, this);
    Bind(wxEVT_TIMER, &ListCtrl::OnRenameTimer, this, renameTimer_.GetId());
    return true;
}

// The search starts after the given row, so -1 finds the first selected row; -1 comes back when
// there is none.
long ListCtrl::NextSelected(long row) const {
    return GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

int ListCtrl::CurrentWidth(const ListCtrlColumn& column) const {
    return compact_ ? column.compactWidth : column.normalWidth;
}

void ListCtrl::SetColumns(const std::vector<ListCtrlColumn>& columns) {
    // This removes the rows as well as the columns, so the list has to be filled again afterwards.
    ClearAll();
    if (IsReport()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            InsertColumn(static_cast<long>(i), columns[i].title, wxLIST_FORMAT_LEFT);
            SetColumnWidth(static_cast<int>(i),
                           compact_ ? columns[i].defaultCompactWidth : columns[i].defaultNormalWidth);
        }
    }
    // The widths the user left survive a rebuild in the table, but the control now shows the
    // defaults until ApplyColumnWidths is called.
    if (columns_.empty())
        columns_ = columns;
}

// Writes into the widths of the view that is current now, so a change of view has to store before
// SetCompact and apply after it.
void ListCtrl::StoreColumnWidths() {
    if (!IsReport())
        return;
    for (size_t i = 0; i < columns_.size() && static_cast<int>(i) < GetColumnCount(); ++i)
        (compact_ ? columns_[i].compactWidth : columns_[i].normalWidth) = GetColumnWidth(static_cast<int>(i));
}

void ListCtrl::ApplyColumnWidths() {
    if (!IsReport())
        return;
    for (size_t i = 0; i < columns_.size() && static_cast<int>(i) < GetColumnCount(); ++i)
        SetColumnWidth(static_cast<int>(i), CurrentWidth(columns_[i]));
    // Comes after the stored widths are set, because FitColumns tells hidden columns by a width of
    // 0 in the control.
    FitColumns();
}

// Measures the text of every row, so the cost grows with the list. With a widest text of 80 pixels
// and 16-pixel icons, column 0 needs 80 + 16 + 4 + 16 = 116 pixels, another column 96.
int ListCtrl::ContentWidth(int column) const {
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    GetColumn(column, header);
    int widest = GetTextExtent(header.GetText()).x;
    for (long row = 0; row < GetItemCount(); ++row)
        widest = std::max(widest, GetTextExtent(GetItemText(row, column)).x);
    int icon = 0;
    int height = 0;
    if (wxImageList* images = GetImageList(wxIMAGE_LIST_SMALL);
        column == 0 && images && images->GetImageCount() > 0 && images->GetSize(0, icon, height))
        icon += kIconGap;
    return widest + icon + kTextMargin;
}

void ListCtrl::FitColumns() {
    if (!IsReport())
        return;
    lastShownColumn_ = -1;
    for (int i = 0; i < GetColumnCount(); ++i)
        if (GetColumnWidth(i) > 0)
            lastShownColumn_ = i;
    for (int i = 0; i < lastShownColumn_; ++i)
        if (const int width = GetColumnWidth(i); width > 0)
            SetColumnWidth(i, std::max(width, ContentWidth(i)));
    // Remembered so that StretchLastColumn, which runs on every resize, need not measure all the
    // rows again.
    if (lastShownColumn_ >= 0)
        lastColumnContentWidth_ = ContentWidth(lastShownColumn_);
    StretchLastColumn();
}

// Does nothing until FitColumns has found a shown column, or when a rebuild left fewer columns
// than that index. With 500 pixels of client width, columns of 200 and 100 before it and a content
// width of 150, the last column gets 200. At 400 pixels only 100 remain: the normal view still
// gives it 150 and lets the columns exceed the list, while the compact view shares the width out.
void ListCtrl::StretchLastColumn() {
    if (!IsReport() || lastShownColumn_ < 0 || lastShownColumn_ >= GetColumnCount())
        return;
    int rest = GetClientSize().x;
    for (int i = 0; i < lastShownColumn_; ++i)
        rest -= GetColumnWidth(i);
    // Hidden columns lie behind the last shown one, out of view.
    if (!compact_ || rest >= lastColumnContentWidth_) {
        SetColumnWidth(lastShownColumn_, std::max(rest, lastColumnContentWidth_));
        return;
    }
    std::vector<int> widths;
    for (int i = 0; i < lastShownColumn_; ++i)
        widths.push_back(GetColumnWidth(i));
    widths.push_back(lastColumnContentWidth_);
    widths = ShareColumnWidths(widths, GetClientSize().x);
    for (int i = 0; i <= lastShownColumn_; ++i)
        SetColumnWidth(i, widths[static_cast<size_t>(i)]);
}

// Widths of 100, 100 and 100 for 200 available pixels give 66 each after integer division; the 2
// pixels left over go to the last one, making it 68. Past the early return the total is positive,
// so the division is defined and at least one column is there to take the remainder.
std::vector<int> ShareColumnWidths(const std::vector<int>& widths, int available) {
    long total = 0;
    for (const int width : widths)
        total += std::max(width, 0);
    if (total <= available || available <= 0)
        return widths;
    std::vector<int> shared(widths.size(), 0);
    int given = 0;
    size_t last = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] <= 0)
            continue;
        shared[i] = static_cast<int>(static_cast<long>(widths[i]) * available / total);
        given += shared[i];
        last = i;
    }
    shared[last] += available - given;
    return shared;
}

void ListCtrl::SetViewStyle(long viewBits) {
    // Only the view bits are taken from the argument; other bits in it are ignored, and the list's
    // other styles stay.
    style_ = (style_ & ~kViewBits) | (viewBits & kViewBits);
    SetWindowStyleFlag(style_);
}

void ListCtrl::SelectAll() {
    for (long row = 0; row < GetItemCount(); ++row)
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void ListCtrl::DeselectAll() {
    // Clearing a row does not disturb the walk, since each search continues after the row just
    // cleared.
    for (long row = NextSelected(-1); row != -1; row = NextSelected(row))
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
}

void ListCtrl::InvertSelection() {
    // The selection is recorded before any row changes, so that the second loop decides from the
    // old state alone.
    std::vector<bool> selected(static_cast<size_t>(GetItemCount()), false);
    for (long row = NextSelected(-1); row != -1; row = NextSelected(row))
        selected[static_cast<size_t>(row)] = true;
    for (long row = 0; row < GetItemCount(); ++row)
        SetItemState(row, selected[static_cast<size_t>(row)] ? 0 : wxLIST_STATE_SELECTED,
                     wxLIST_STATE_SELECTED);
}

// Writes the table, not the control's present widths, so call StoreColumnWidths first to include
// those. No separator is added after the group: "Left" gives "LeftSortColumn" but
// "Left/columns/Normal-0".
void ListCtrl::SaveLayout(wxConfigBase& config) const {
    config.Write(group_ + "SortColumn", sortColumn_);
    config.Write(group_ + "SortAscending", ascending_);
    for (size_t i = 0; i < columns_.size(); ++i) {
        config.Write(group_ + wxString::Format("/columns/Compact-%d", static_cast<int>(i)),
                     columns_[i].compactWidth);
        config.Write(group_ + wxString::Format("/columns/Normal-%d", static_cast<int>(i)),
                     columns_[i].normalWidth);
    }
    config.Flush();
}

void ListCtrl::LoadLayout(wxConfigBase& config) {
    config.Read(group_ + "SortColumn", &sortColumn_);
    config.Read(group_ + "SortAscending", &ascending_);
    // Runs over the table, so without columns set beforehand no width is read.
    for (size_t i = 0; i < columns_.size(); ++i) {
        config.Read(group_ + wxString::Format("/columns/Compact-%d", static_cast<int>(i)),
                    &columns_[i].compactWidth);
        config.Read(group_ + wxString::Format("/columns/Normal-%d", static_cast<int>(i)),
                    &columns_[i].normalWidth);
    }
    ApplyColumnWidths();
    Resort();
}

void ListCtrl::Resort() {
    Freeze();
    wxListEvent click(wxEVT_LIST_COL_CLICK, GetId());
    click.SetEventObject(this);
    click.m_col = sortColumn_;
    // OnColumnClick flips the direction when the clicked column is already the sort column, so it
    // is flipped here first to come out unchanged: ascending becomes descending here and ascending
    // again there.
    ascending_ = !ascending_;
    GetEventHandler()->ProcessEvent(click);
    Thaw();
}

void ListCtrl::OnSetFocus(wxFocusEvent& event) {
    subject_.Notify();
    // The list hands its focus on to the rows' window, which takes the keys
    // and shows the focused row.
    event.Skip();
}

void ListCtrl::OnRowsLeftDown(wxMouseEvent& event) {
    event.Skip();
    renameTimer_.Stop();
    renameRow_ = -1;
    // Clicks with Ctrl or Shift and lists with single selection stop here, so they never arm the
    // rename.
    if (event.ControlDown() || event.ShiftDown() || HasFlag(wxLC_SINGLE_SEL))
        return;
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row < 0)
        return;
    // The generic control misses rows selected after it sorted when a plain
    // click clears the selection, so that they would stay selected beside
    // the clicked one.
    if (GetItemState(row, wxLIST_STATE_SELECTED) == 0)
        DeselectAll();
    // A click on the one selected row of a list that already had the focus
    // is the first half of a slow second click.
    else if (GetSelectedItemCount() == 1 && wxWindow::FindFocus() == GetMainWindowOfCompositeControl())
        renameRow_ = row;
}

void ListCtrl::OnRowsRightDown(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row < 0)
        return;
    // The generic control leaves the selection alone while it has no
    // current row (after a refill), so it is set here, before the menu.
    if (GetItemState(row, wxLIST_STATE_SELECTED) == 0)
        DeselectAll();
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void ListCtrl::OnRowsLeftUp(wxMouseEvent& event) {
    event.Skip();
    int flags = 0;
    // The button must be released over the row it was pressed on; a release elsewhere starts no
    // rename.
    if (renameRow_ >= 0 && HasFlag(wxLC_EDIT_LABELS) && HitTest(event.GetPosition(), flags) == renameRow_) {
        // The metric can be unavailable, which the toolkit reports as a negative number; the wait
        // is then 400 + 100 = 500 milliseconds.
        const int doubleClick = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
        renameTimer_.StartOnce((doubleClick > 0 ? doubleClick : kDoubleClickMilliseconds) + kRenameDelay);
    }
}

void ListCtrl::OnRowsDoubleClick(wxMouseEvent& event) {
    event.Skip();
    renameTimer_.Stop();
    // Stopping the timer is not enough: the release that ends the double click also reaches
    // OnRowsLeftUp, which would start it again if the row were still remembered.
    renameRow_ = -1;
}

void ListCtrl::OnRenameTimer(wxTimerEvent&) {
    const long row = renameRow_;
    renameRow_ = -1;
    // Rows may have been deleted or the selection changed while the timer ran, so everything is
    // checked again; an edit already open is left alone.
    if (row >= 0 && row < GetItemCount() && GetItemState(row, wxLIST_STATE_SELECTED) != 0 &&
        GetSelectedItemCount() == 1 && !GetEditControl())
        EditLabel(row);
}

void ListCtrl::OnSize(wxSizeEvent& event) {
    event.Skip();
    StretchLastColumn();
}

void ListCtrl::OnKeyDown(wxKeyEvent& event) {
    // The toolkit's own list leaves F2 to the application.
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // F2 is consumed only when it starts an edit; every other key goes on to the control.
    if (event.GetKeyCode() == WXK_F2 && !event.HasAnyModifiers() && HasFlag(wxLC_EDIT_LABELS) && row >= 0)
        EditLabel(row);
    else
        event.Skip();
}

void ListCtrl::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    // Every header is rewritten, so the former sort column loses its mark. A second click on
    // "Name" strips the arrow and the space after it, then puts the other arrow in front.
    for (int i = 0; i < GetColumnCount(); ++i) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        GetColumn(i, item);
        wxString text = item.GetText();
        if (!text.empty() && (text[0] == kUp || text[0] == kDown))
            text.erase(0, 2);
        if (i == sortColumn_)
            text = wxString(ascending_ ? kUp : kDown) + " " + text;
        item.SetText(text);
        SetColumn(i, item);
    }
    // Passed on only now, so that the owner's handler already reads the new column and direction
    // when it sorts.
    event.Skip();
}

void ListCtrl::OnColumnEndDrag(wxListEvent& event) {
    const int column = event.GetColumn();
    if (column >= 0 && column < GetColumnCount() && static_cast<size_t>(column) < columns_.size())
        (compact_ ? columns_[column].compactWidth : columns_[column].normalWidth) = GetColumnWidth(column);
    // The last shown column gives or takes what the dragged one changed.
    CallAfter([this] { StretchLastColumn(); });
    event.Skip();
}
