/*
 * Fills a grid with log rows in batches and copies selected rows to the clipboard. Each batch goes
 * through AppendRows, which adds empty rows, writes and colours their cells, fits the columns to
 * the new rows and scrolls to the last one. The column order is fixed in two places, the labels
 * and the cell list of AppendRows, and the two must agree.
 */
#include "pc/wx/WxLogView.h"

#include "pc/wx/GuiHelpers.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/menu.h>

#include <algorithm>
#include <memory>

namespace {
constexpr int kColumns = 5;
// The room wxGrid's own column fitting leaves around a cell's text.
constexpr int kColumnMargin = 10;
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(WxLogView, wxGrid);

// clang-format off
wxBEGIN_EVENT_TABLE(WxLogView, wxGrid)
    EVT_CONTEXT_MENU(WxLogView::OnContextMenu)
    EVT_KEY_DOWN(WxLogView::OnKeyDown)
wxEND_EVENT_TABLE()
    // clang-format on

    WxLogView::WxLogView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                         long style) {
    Create(parent, id, position, size, style);
}

bool WxLogView::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                       long style) {
    wxGrid::Create(parent, id, position, size, style, wxGridNameStr);
    CreateControls();
    return true;
}

void WxLogView::CreateControls() {
    CreateGrid(0, kColumns, wxGridSelectRows);
    if (GetNumberCols() < kColumns)
        AppendCols(kColumns - GetNumberCols());
    const char* labels[kColumns] = {"time", "level", "threadID", "tag", "text"};
    for (int column = 0; column < kColumns; ++column)
        SetColLabelValue(column, labels[column]);
    SetFocus();
    EnableEditing(false);
    SetDefaultColSize(50);
    SetDefaultRowSize(13);
    SetColLabelSize(16);
    SetRowLabelSize(50);
}

wxColour WxLogView::BackgroundOf(LogRowColour colour) {
    switch (colour) {
    case LogRowColour::Green:
        return wxColour(0, 255, 64);
    case LogRowColour::Yellow:
        return wxColour(255, 255, 0);
    case LogRowColour::Red:
        return wxColour(255, 64, 48);
    case LogRowColour::White:
        break;
    }
    // White ends here, and so would a value outside the enumeration.
    return wxColour(255, 255, 255);
}

void WxLogView::AppendRows(const std::vector<LogRow>& rows) {
    if (rows.empty())
        return;
    // The old row count is the index of the first new row: with 20 rows present, a batch of 3
    // fills rows 20 to 22.
    const int firstRow = GetNumberRows();
    {
        // The lock covers the filling and fitting and ends with this block, so the scroll below
        // acts on a grid that repaints again.
        wxGridUpdateLocker noRepaint(this);
        wxGrid::AppendRows(static_cast<int>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const LogRow& row = rows[i];
            const int index = firstRow + static_cast<int>(i);
            const wxColour background = BackgroundOf(row.colour);
            const std::string* cells[kColumns] = {&row.time, &row.level, &row.thread, &row.tag, &row.text};
            for (int column = 0; column < kColumns; ++column) {
                // Bytes that are not valid UTF-8 make FromUTF8 return an empty string, so such a
                // cell stays blank.
                SetCellValue(index, column, wxString::FromUTF8(*cells[column]));
                SetCellBackgroundColour(index, column, background);
            }
            AutoSizeRow(index, true);
        }
        FitColumns(firstRow);
    }
    MakeCellVisible(GetNumberRows() - 1, 0);
}

void WxLogView::FitColumns(int firstRow) {
    wxClientDC dc(GetGridWindow());
    for (int column = 0; column < kColumns; ++column) {
        int extent = 0;
        for (int row = firstRow; row < GetNumberRows(); ++row) {
            // wxGrid hands out attributes and renderers with a reference the caller must release.
            // They are counted objects, so the deleters call DecRef instead of delete.
            const std::unique_ptr<wxGridCellAttr, void (*)(wxGridCellAttr*)> attr(
                GetCellAttr(row, column), [](wxGridCellAttr* a) { a->DecRef(); });
            const std::unique_ptr<wxGridCellRenderer, void (*)(wxGridCellRenderer*)> renderer(
                attr->GetRenderer(this, row, column), [](wxGridCellRenderer* r) { r->DecRef(); });
            extent = std::max(extent, renderer->GetBestSize(*this, *attr, dc, row, column).x);
        }
        if (firstRow == 0) {
            // The labels count once, when the first rows arrive.
            const wxFont labelFont = GetLabelFont();
            int labelWidth = 0;
            int labelHeight = 0;
            GetTextExtent(GetColLabelValue(column), &labelWidth, &labelHeight, nullptr, nullptr, &labelFont);
            extent = std::max(extent, labelWidth);
        }
        const int width = extent + kColumnMargin;
        // The first batch, also the first one after Clear, may narrow a column; later ones only
        // widen it. A widest text of 73 pixels asks for 83, so a column of 90 then stays as it is.
        if (firstRow == 0 || width > GetColSize(column)) {
            SetColSize(column, width);
            SetColMinimalWidth(column, width);
        }
    }
}

void WxLogView::Clear() {
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
}

void WxLogView::CopySelection() {
    wxString text;
    for (int row = 0; row < GetNumberRows(); ++row) {
        bool firstInRow = true;
        for (int column = 0; column < GetNumberCols(); ++column) {
            if (!IsInSelection(row, column))
                continue;
            // Tabs join the cells of a row and newlines join the rows, with no separator at the
            // end: two full rows give four tabs each and one newline between them.
            if (firstInRow) {
                if (!text.empty())
                    text += "\n";
                firstInRow = false;
            } else {
                text += "\t";
            }
            text += GetCellValue(row, column);
        }
    }
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is not deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

void WxLogView::OnContextMenu(wxContextMenuEvent&) {
    const std::unique_ptr<wxMenu> menu(CreateClearMenu());
    PopupMenu(menu.get());
}

void WxLogView::OnKeyDown(wxKeyEvent& event) {
    // Skip is not called in this handler, so a key press ends here and the grid's own key handling
    // does not see it.
    if (!event.ControlDown() && event.GetModifiers() != wxMOD_CONTROL)
        return;
    switch (event.GetKeyCode()) {
    case 'A':
    case 'a':
        SelectAll();
        break;
    case 'C':
    case 'c':
        CopySelection();
        break;
    default:
        break;
    }
}
