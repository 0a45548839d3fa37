#include "pc/wx/ListCtrl.h"

#include "pc/shell/SettingsStore.h"

#include <wx/config.h>

namespace {
constexpr long kViewBits = 0x3C;
const wxUniChar kUp(0x25B2);
const wxUniChar kDown(0x25BC);
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ListCtrl, wxListCtrl);

wxBEGIN_EVENT_TABLE(ListCtrl, wxListCtrl) EVT_SET_FOCUS(ListCtrl::OnSetFocus)
    EVT_LIST_COL_CLICK(wxID_ANY, ListCtrl::OnColumnClick)
        EVT_LIST_COL_END_DRAG(wxID_ANY, ListCtrl::OnColumnEndDrag) wxEND_EVENT_TABLE()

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
    return wxListCtrl::Create(parent, id, pos, size, style, validator, name);
}

long ListCtrl::NextSelected(long row) const {
    return GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

int ListCtrl::CurrentWidth(const ListCtrlColumn& column) const {
    return compact_ ? column.compactWidth : column.normalWidth;
}

void ListCtrl::SetColumns(const std::vector<ListCtrlColumn>& columns) {
    ClearAll();
    if (IsReport()) {
        for (size_t i = 0; i < columns.size(); ++i) {
            InsertColumn(static_cast<long>(i), columns[i].title, wxLIST_FORMAT_LEFT);
            SetColumnWidth(static_cast<int>(i),
                           compact_ ? columns[i].defaultCompactWidth : columns[i].defaultNormalWidth);
        }
    }
    if (columns_.empty())
        columns_ = columns;
}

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
}

void ListCtrl::SetViewStyle(long viewBits) {
    style_ = (style_ & ~kViewBits) | (viewBits & kViewBits);
    SetWindowStyleFlag(style_);
}

void ListCtrl::SelectAll() {
    for (long row = 0; row < GetItemCount(); ++row)
        SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void ListCtrl::DeselectAll() {
    for (long row = NextSelected(-1); row != -1; row = NextSelected(row))
        SetItemState(row, 0, wxLIST_STATE_SELECTED);
}

void ListCtrl::InvertSelection() {
    std::vector<bool> selected(static_cast<size_t>(GetItemCount()), false);
    for (long row = NextSelected(-1); row != -1; row = NextSelected(row))
        selected[static_cast<size_t>(row)] = true;
    for (long row = 0; row < GetItemCount(); ++row)
        SetItemState(row, selected[static_cast<size_t>(row)] ? 0 : wxLIST_STATE_SELECTED,
                     wxLIST_STATE_SELECTED);
}

void ListCtrl::SaveLayout(wxConfigBase& config) const {
    std::lock_guard lock(SettingsStore::Mutex());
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
    {
        std::lock_guard lock(SettingsStore::Mutex());
        config.Read(group_ + "SortColumn", &sortColumn_);
        config.Read(group_ + "SortAscending", &ascending_);
        for (size_t i = 0; i < columns_.size(); ++i) {
            config.Read(group_ + wxString::Format("/columns/Compact-%d", static_cast<int>(i)),
                        &columns_[i].compactWidth);
            config.Read(group_ + wxString::Format("/columns/Normal-%d", static_cast<int>(i)),
                        &columns_[i].normalWidth);
        }
    }
    ApplyColumnWidths();
    Resort();
}

void ListCtrl::Resort() {
    Freeze();
    wxListEvent click(wxEVT_LIST_COL_CLICK, GetId());
    click.SetEventObject(this);
    click.m_col = sortColumn_;
    ascending_ = !ascending_;
    GetEventHandler()->ProcessEvent(click);
    Thaw();
}

void ListCtrl::OnSetFocus(wxFocusEvent&) { subject_.Notify(); }

void ListCtrl::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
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
    event.Skip();
}

void ListCtrl::OnColumnEndDrag(wxListEvent& event) {
    const int column = event.GetColumn();
    if (column >= 0 && column < GetColumnCount() && static_cast<size_t>(column) < columns_.size())
        (compact_ ? columns_[column].compactWidth : columns_[column].normalWidth) = GetColumnWidth(column);
    event.Skip();
}
