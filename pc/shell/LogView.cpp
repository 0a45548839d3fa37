#include "pc/shell/LogView.h"

#include "pc/shell/GUILogWriter.h"

#include <algorithm>
#include <exception>
#include <sstream>

namespace {

LogRowColour ColourOf(Log::Level level) {
    switch (level.ToInt()) {
    case Log::info:
        return LogRowColour::Green;
    case Log::warning:
        return LogRowColour::Yellow;
    case Log::error:
    case Log::fatal_error:
        return LogRowColour::Red;
    default:
        return LogRowColour::White;
    }
}

} // namespace

LogRow LogRow::FromMsg(const Log::Msg& msg) {
    std::ostringstream time;
    WriteTimestamp(time, msg.timestamp);
    return LogRow{time.str(), msg.level.ToString(), std::to_string(msg.threadID), msg.tag,
                  msg.text,   ColourOf(msg.level)};
}

void ShowLogMessages(GUILogWriter* writer, LogViewSink* view) {
    if (writer == nullptr || view == nullptr)
        return;
    std::vector<Log::Msg> records = writer->Buffer().Take();
    std::vector<LogRow> rows;
    try {
        rows.reserve(records.size());
        for (const Log::Msg& msg : records)
            rows.push_back(LogRow::FromMsg(msg));
    } catch (const std::exception&) {
        // The buffer keeps its order by time stamp, so the records return to
        // their places among any written meanwhile.
        for (const Log::Msg& msg : records)
            writer->Buffer().Add(msg);
        return;
    }
    if (!rows.empty())
        view->AppendRows(rows);
}

int OpeningLogSash(int storedSash, int rowsHeight, int splitterHeight) {
    const int stored = storedSash < 0 ? -storedSash : 0;
    return -std::min(std::max(stored, rowsHeight), splitterHeight / 2);
}
