#pragma once

#include "common/LogMsg.h"

#include <string>
#include <vector>

class GUILogWriter;

// Background of a log row, by level.
enum class LogRowColour { White, Green, Yellow, Red };

// One row of the log view, its cells in column order.
struct LogRow {
    std::string time;
    std::string level;
    std::string thread;
    std::string tag;
    std::string text;
    LogRowColour colour;

    static LogRow FromMsg(const Log::Msg& msg);
};

// Where the main window's log view receives its rows; the log grid
// implements it.
class LogViewSink {
public:
    virtual ~LogViewSink() = default;
    // One batch, in time order.
    virtual void AppendRows(const std::vector<LogRow>& rows) = 0;
};

// The main window's handling of the log event: moves every record buffered by
// the writer into the view as one batch, in buffer order. With either of them
// missing the records stay buffered; when a record cannot be turned into a
// row the whole batch goes back into the buffer for the next delivery. Main
// thread only.
void ShowLogMessages(GUILogWriter* writer, LogViewSink* view);

// The log pane shows at least this many rows when it opens.
constexpr int MinimumLogRows = 5;

// The sash with which the log pane opens, as a negative distance in pixels
// from the bottom of the splitter: the stored one (a negative distance too),
// but low enough for `rowsHeight`, the height of the pane with the column
// labels and MinimumLogRows rows, and never taking more than half of the
// splitter's height.
int OpeningLogSash(int storedSash, int rowsHeight, int splitterHeight);
