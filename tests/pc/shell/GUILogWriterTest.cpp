/*
 * Follows log records from the writer to the rows of the log view. Append puts a record into the
 * writer's buffer and sends an event to the window, whose handler calls ShowLogMessages to empty
 * the buffer into the view. On the main thread all this happens before Append returns; from other
 * threads the event waits until pending events are processed. Window and writer point at each
 * other, and some tests also change the global writer of Log, which the fixture takes out again at
 * the end.
 */
#include "pc/shell/GUILogWriter.h"
#include "common/Log.h"
#include "common/LogWriter.h"
#include "pc/shell/LogView.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <thread>
#include <vector>

namespace {

// Time and thread are set by hand, since the replay order and the formatted cells depend on them.
Log::Msg MakeRecord(std::int64_t seconds, std::uint32_t thread, Log::Level level, std::string tag,
                    std::string text) {
    Log::Msg msg("GUILogWriterTest.cpp", 1, "MakeRecord", level, std::move(tag), std::move(text));
    msg.timestamp = Timestamp{seconds};
    msg.threadID = thread;
    return msg;
}

// Stands in for the log grid.
class RowJournal : public LogViewSink {
public:
    std::vector<LogRow> rows;
    void AppendRows(const std::vector<LogRow>& batch) override {
        rows.insert(rows.end(), batch.begin(), batch.end());
    }
};

// Stands in for the main window: routes the log event to the log view, as its
// event table does, and notes on which thread each event was handled.
class FakeMainWindow : public wxEvtHandler {
public:
    GUILogWriter* writer = nullptr;
    RowJournal view;
    std::vector<std::thread::id> handledOn;
    std::vector<int> ids;
    std::vector<std::size_t> batchSizes;

    FakeMainWindow() { Bind(KD_EVT_LOG_MESSAGES, &FakeMainWindow::OnLogMessages, this); }

private:
    void OnLogMessages(wxThreadEvent& event) {
        handledOn.push_back(std::this_thread::get_id());
        ids.push_back(event.GetId());
        // The batch size is the growth of the journal, so an event that finds the buffer empty is
        // noted as 0.
        const std::size_t before = view.rows.size();
        ShowLogMessages(writer, &view);
        batchSizes.push_back(view.rows.size() - before);
    }
};

class GUILogWriterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initializer_.IsOk());
        Log::RegisterLevels();
        // Row times are formatted in the local zone; fixing it to UTC, with tzset to make the
        // change take effect, gives the same text on any machine.
        setenv("TZ", "UTC0", 1);
        tzset();
        window_.writer = writer_.get();
    }
    // Log may still share ownership of writer_, which was given a plain pointer to window_. Taking
    // it out here, before the members are destroyed, keeps later records from reaching a window
    // that is gone.
    void TearDown() override { Log::ResetWriter(); }

    // The order of the members matters: wx has to be initialised before the window is built, and
    // the writer needs the window's address. Destruction runs the other way, so wx is shut down
    // last.
    wxInitializer initializer_;
    FakeMainWindow window_;
    std::shared_ptr<GUILogWriter> writer_ = std::make_shared<GUILogWriter>(&window_);
};

std::vector<std::string> Texts(const std::vector<LogRow>& rows) {
    std::vector<std::string> texts;
    for (const LogRow& row : rows)
        texts.push_back(row.text);
    return texts;
}

} // namespace

TEST_F(GUILogWriterFixture, OnTheMainThreadTheWindowShowsTheRecordAtOnce) {
    EXPECT_TRUE(writer_->IsReady());
    EXPECT_TRUE(writer_->Append(MakeRecord(0, 3, Log::warning, "MainFrame", "shown")));
    ASSERT_EQ(window_.view.rows.size(), 1u);
    EXPECT_EQ(window_.view.rows[0].text, "shown");
    EXPECT_EQ(window_.ids, std::vector<int>{0});
    EXPECT_EQ(window_.handledOn, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(writer_->Buffer().Copy().empty());
}

TEST_F(GUILogWriterFixture, OtherThreadsOnlyQueueTheEvent) {
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [this] { writer_->Append(MakeRecord(0, 1, Log::info, "Updater", "from worker")); });
    for (std::thread& t : threads)
        t.join();
    // Nothing reached the window yet: the records wait in the buffer.
    EXPECT_TRUE(window_.handledOn.empty());
    EXPECT_EQ(writer_->Buffer().Copy().size(), std::size_t{kThreads});

    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(window_.handledOn, std::vector<std::thread::id>(kThreads, std::this_thread::get_id()));
    // The first event takes the whole batch, the later ones find nothing.
    EXPECT_EQ(window_.batchSizes, (std::vector<std::size_t>{kThreads, 0, 0, 0}));
    EXPECT_EQ(window_.view.rows.size(), std::size_t{kThreads});
}

TEST_F(GUILogWriterFixture, DeveloperModeReplaysTheStartUpRecordsInBufferOrder) {
    auto startUp = std::make_shared<Log::BufferedWriter>();
    Log::SetWriter(startUp, false);
    Log::Append(MakeRecord(20, 1, Log::error, "cURL", "curl_global_init() failed"));
    Log::Append(MakeRecord(10, 9, Log::info, "Compatibility", "second thread"));
    Log::Append(MakeRecord(10, 2, Log::info, "Compatibility", "first thread"));

    // Passing true hands the buffered records on to the new writer. They arrive sorted by time and
    // then by thread, as (10, 2), (10, 9), (20, 1), although they were written in the reverse
    // order.
    Log::SetWriter(writer_, true);
    startUp.reset();
    EXPECT_EQ(Texts(window_.view.rows),
              (std::vector<std::string>{"first thread", "second thread", "curl_global_init() failed"}));
    // Each replayed record was its own delivery.
    EXPECT_EQ(window_.batchSizes, (std::vector<std::size_t>{1, 1, 1}));

    Log::Stream(Log::warning, "MainFrame") << "after start-up";
    EXPECT_EQ(window_.view.rows.back().text, "after start-up");
}

TEST_F(GUILogWriterFixture, WithoutDeveloperModeStartUpRecordsAreDiscarded) {
    auto startUp = std::make_shared<Log::BufferedWriter>();
    Log::SetWriter(startUp, false);
    Log::Write(Log::info, "Compatibility", "start-up");
    // Taking the writer out names no successor, so the buffered record is not replayed, and the
    // next one has nowhere to go.
    Log::ResetWriter();
    startUp.reset();
    Log::Write(Log::info, "MainFrame", "dropped");
    EXPECT_TRUE(window_.handledOn.empty());
    EXPECT_TRUE(writer_->Buffer().Copy().empty());
}

TEST_F(GUILogWriterFixture, RecordsStayBufferedWhileTheViewIsMissing) {
    writer_->Append(MakeRecord(0, 1, Log::info, "Lua", "kept"));
    // With no writer to read from, the handler takes nothing and the second record stays in the
    // buffer. A missing view must leave it there too: emptying the buffer before looking at the
    // view would lose the record.
    window_.writer = nullptr;
    writer_->Append(MakeRecord(0, 1, Log::info, "Lua", "kept too"));
    ShowLogMessages(writer_.get(), nullptr);
    EXPECT_EQ(writer_->Buffer().Copy().size(), 1u);
    ShowLogMessages(writer_.get(), &window_.view);
    EXPECT_EQ(Texts(window_.view.rows), (std::vector<std::string>{"kept", "kept too"}));
}

TEST(GUILogWriter, WithoutTargetItOnlyBuffers) {
    GUILogWriter writer(nullptr);
    EXPECT_FALSE(writer.IsReady());
    EXPECT_TRUE(writer.Append(MakeRecord(0, 1, Log::Level(), "wx", "kept")));
    EXPECT_EQ(writer.Buffer().Copy().size(), 1u);
}

TEST(LogRow, CellsAndColourPerLevel) {
    Log::RegisterLevels();
    setenv("TZ", "UTC0", 1);
    tzset();
    struct Case {
        const char* behaviour;
        Log::Level level;
        const char* levelName;
        LogRowColour colour;
    } cases[] = {
        {"debug is white", Log::debug, "debug", LogRowColour::White},
        {"info is green", Log::info, "info", LogRowColour::Green},
        {"warning is yellow", Log::warning, "warning", LogRowColour::Yellow},
        {"error is red", Log::error, "error", LogRowColour::Red},
        {"fatal error is red", Log::fatal_error, "fatal_error", LogRowColour::Red},
        {"unregistered level is white", Log::Level(), "<invalid>", LogRowColour::White},
    };
    for (const Case& c : cases) {
        // 1000000000 seconds after the epoch is 9 September 2001, 01:46:40 UTC. A one-digit day is
        // padded with a space, hence the two blanks. The line break in the text has to survive
        // into the cell.
        const LogRow row = LogRow::FromMsg(MakeRecord(1000000000, 4242, c.level, "H5", "line one\nline two"));
        EXPECT_EQ(row.time, "Sun Sep  9 01:46:40 2001") << c.behaviour;
        EXPECT_EQ(row.level, c.levelName) << c.behaviour;
        EXPECT_EQ(row.thread, "4242") << c.behaviour;
        EXPECT_EQ(row.tag, "H5") << c.behaviour;
        EXPECT_EQ(row.text, "line one\nline two") << c.behaviour;
        EXPECT_EQ(row.colour, c.colour) << c.behaviour;
    }
}
