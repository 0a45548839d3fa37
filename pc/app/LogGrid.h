#pragma once

#include "pc/shell/LogView.h"

#include <wx/grid.h>

// The log pane: one row per record (time, level, thread, tag, text),
// coloured by level.
class LogGrid : public wxGrid, public LogViewSink {
public:
    LogGrid(wxWindow* parent, wxWindowID id);
    void AppendRow(const LogRow& row) override;
    void Clear();
};
