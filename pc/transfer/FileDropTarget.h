#pragma once

#include "pc/transfer/TransferPanel.h"

#include <wx/dnd.h>

// The drop target of one of the panel's lists. It answers only drags that
// started in the panel; a drop acts on the drag source's selection, so the
// dropped file list itself is never read.
class TransferPanel::FileDropTarget : public wxFileDropTarget {
public:
    FileDropTarget(TransferPanel& panel, ListCtrl& list) : panel_(panel), list_(list) {}

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    TransferPanel& panel_;
    ListCtrl& list_;
    wxDragResult answer_ = wxDragNone;
};
