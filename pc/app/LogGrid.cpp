/*
 * Displays log records as a read-only, five-column grid, adding them at the bottom with a
 * background chosen from the record's colour.
 */
#include "pc/app/LogGrid.h"

namespace {
wxColour RowColour(LogRowColour colour) {
    switch (colour) {
    case LogRowColour::Green:
        return wxColour(200, 255, 200);
    case LogRowColour::Yellow:
        return wxColour(255, 255, 180);
    case LogRowColour::Red:
        return wxColour(255, 190, 190);
    case LogRowColour::White:
        break;
    }
    // White leaves the switch and ends here, as would a value outside the enumeration.
    return *wxWHITE;
}
} // namespace

LogGrid::LogGrid(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize,
             wxVSCROLL | wxHSCROLL | wxNO_BORDER | wxWANTS_CHARS) {
    CreateGrid(0, 5);
    const char* labels[] = {"Time", "Level", "Thread", "Tag", "Message"};
    for (int column = 0; column < 5; ++column)
        SetColLabelValue(column, labels[column]);
    SetDefaultColSize(50);
    SetDefaultRowSize(13);
    SetColLabelSize(16);
    SetRowLabelSize(50);
    EnableEditing(false);
}

void LogGrid::AppendRow(const LogRow& row) {
    AppendRows(1);
    // Rows count from 0: with four rows before the call, AppendRows makes five and the new one has
    // index 4.
    const int index = GetNumberRows() - 1;
    // The order must match the labels set in the constructor, as both are walked by column number.
    const std::string* cells[] = {&row.time, &row.level, &row.thread, &row.tag, &row.text};
    for (int column = 0; column < 5; ++column) {
        SetCellValue(index, column, wxString::FromUTF8(*cells[column]));
        SetCellBackgroundColour(index, column, RowColour(row.colour));
    }
}

void LogGrid::Clear() {
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
}
