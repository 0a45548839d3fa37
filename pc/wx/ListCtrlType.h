#pragma once

#include "pc/wx/ListCtrl.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class wxFileDataObject;

// A list of shared items: each row's item data is the key of its item.
template <typename T> class ListCtrlType : public ListCtrl {
public:
    using ListCtrl::ListCtrl;

    virtual void UpdateItem(long row) = 0;
    virtual bool HasPath(const T& item, const wxString& path) const = 0;
    virtual void CollectPath(const T& item, wxArrayString& paths) const = 0;
    virtual void AddPathToDataObject(const T& item, wxFileDataObject& data) const = 0;
    virtual void AppendPathToText(const T& item, wxString& text) const = 0;

    // Empty for a row out of range and for a key without an item.
    std::shared_ptr<T> GetItem(long row) const {
        if (row < 0 || row >= GetItemCount())
            return nullptr;
        const auto found = items_.find(static_cast<unsigned long>(GetItemData(row)));
        return found == items_.end() ? nullptr : found->second;
    }

    // Appends a row for the item and fills it.
    long AppendItem(std::shared_ptr<T> item) {
        const unsigned long key = nextKey_++;
        items_[key] = std::move(item);
        const long row = InsertItem(GetItemCount(), wxString());
        SetItemData(row, static_cast<long>(key));
        UpdateItem(row);
        return row;
    }

    // Deletes the rows and forgets their items.
    void ClearItems() {
        DeleteAllItems();
        items_.clear();
    }

    // Orders the rows by their items: compare gives a negative number when
    // the first goes before the second.
    void SortRows(const std::function<int(const std::shared_ptr<T>&, const std::shared_ptr<T>&)>& compare) {
        struct Context {
            const ListCtrlType* list;
            const std::function<int(const std::shared_ptr<T>&, const std::shared_ptr<T>&)>* compare;
        } context{this, &compare};
        // The generic control forgets which rows were selected when it sorts.
        std::vector<wxUIntPtr> selected;
        for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            selected.push_back(GetItemData(row));
        SortItems(
            [](wxIntPtr a, wxIntPtr b, wxIntPtr data) -> int {
                const auto& [list, compare] = *reinterpret_cast<const Context*>(data);
                return (*compare)(list->ItemOfKey(a), list->ItemOfKey(b));
            },
            reinterpret_cast<wxIntPtr>(&context));
        for (long row = 0; row < GetItemCount(); ++row) {
            const bool wasSelected =
                std::find(selected.begin(), selected.end(), GetItemData(row)) != selected.end();
            if (wasSelected != (GetItemState(row, wxLIST_STATE_SELECTED) != 0))
                SetItemState(row, wasSelected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        }
    }

protected:
    std::shared_ptr<T> ItemOfKey(wxIntPtr key) const {
        const auto found = items_.find(static_cast<unsigned long>(key));
        return found == items_.end() ? nullptr : found->second;
    }

    std::map<unsigned long, std::shared_ptr<T>> items_;
    unsigned long nextKey_ = 1;
};
