#pragma once

#include "base/project/Project.h"

#include <wx/listctrl.h>

#include <memory>
#include <vector>

// The selected rows of the transfer panel's lists and what they hold, shared
// by the panel's operations, clipboard and drag and drop.

inline std::vector<long> SelectedRows(const wxListCtrl& list) {
    std::vector<long> rows;
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

template <typename List> auto SelectedItems(const List& list) {
    std::vector<decltype(list.GetItem(0))> items;
    for (long row : SelectedRows(list))
        if (auto item = list.GetItem(row))
            items.push_back(std::move(item));
    return items;
}

// Counts up to two: enough to know whether the all-answers are offered.
inline int CountScans(const std::vector<std::shared_ptr<Project>>& projects) {
    int count = 0;
    for (const auto& project : projects) {
        count += project->GetScanCount();
        if (count >= 2)
            return 2;
    }
    return count;
}
