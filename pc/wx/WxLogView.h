#pragma once

#include "pc/shell/LogView.h"

#include <wx/grid.h>

// The read-only log grid of the main window: one row per record (time,
// level, thread, tag, text) on the level's colour. Whole rows are selected;
// Ctrl+A selects all and Ctrl+C copies the selection as tab-separated lines.
// The grid's own keyboard navigation is off. Its context menu's Clear command
// travels up to the owner, which empties the view.
class WxLogView : public wxGrid, public LogViewSink {
public:
    WxLogView() = default;
    WxLogView(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS);
    void CreateControls();

    void AppendRows(const std::vector<LogRow>& rows) override;
    void CopySelection();
    void Clear();

    static wxColour BackgroundOf(LogRowColour colour);

private:
    // Widens the columns to the rows from the given one on; the columns keep
    // the widths the earlier rows needed, so a batch costs its own rows only.
    void FitColumns(int firstRow);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    wxDECLARE_DYNAMIC_CLASS(WxLogView);
    wxDECLARE_EVENT_TABLE();
};
