// The open scan's life without a display: each state of its file, each way
// out of it and each answer of the user, checked by what a fresh reader finds
// in the files, the model's values and the session's outcome.
#include "base/session/ScanSession.h"

#include "base/model/Model.h"
#include "base/project/LocalScan.h"
#include "base/scan/Scan.h"
#include "base/zscan/FileRewrite.h"
#include "base/zscan/ScanFileLock.h"
#include "base/zscan/StringData.h"
#include "common/Progress.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <H5Cpp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Answer = ScanSession::Questions::ChangedAnswer;
using Saved = ScanSession::Saved;

enum class File { untouched, changedElsewhere, removed, locked, fullDisk };
enum class Action { save, saveAs, nextScan, shutDown };

const char* const Generated = "made by make_zscan.py";
constexpr float OwnPermittivity = 9.25f;

// The user's answers, in the order the questions come, and what was asked.
class Script : public ScanSession::Questions, public ScanSession::Views {
public:
    std::deque<Answer> changed;
    bool goOn = false;
    std::deque<wxString> targets;
    std::vector<std::string> asked;
    // Writes into this file are limited to a few bytes, as on a full disk.
    std::string fullDiskFile;
    const ModelBase* model = nullptr;
    // What another program does while the question about its save is up.
    std::function<void()> whileAsked;
    // The user gives up a save's wait for the file as soon as it is shown.
    bool giveUpWait = false;

    Answer ChangedElsewhere(const wxString&, ScanSession::Way leaving) override {
        asked.push_back(leaving ? "changed, leaving" : "changed");
        if (whileAsked)
            whileAsked();
        if (changed.empty()) {
            ADD_FAILURE() << "asked once more about the other writer's change";
            return Answer::giveUp;
        }
        const Answer answer = changed.front();
        changed.pop_front();
        return answer;
    }
    bool SaveFailed(const wxString&, const std::string& why, ScanSession::Way leaving) override {
        asked.push_back(leaving ? "failed, leaving" : "failed");
        EXPECT_FALSE(why.empty());
        return goOn;
    }
    wxString ChooseTarget(const wxFileName&) override {
        asked.push_back("target");
        if (targets.empty())
            return wxString();
        const wxString target = targets.front();
        targets.pop_front();
        return target;
    }
    // Where the views' framing of an opened scan is told.
    std::vector<std::string>* framings = nullptr;
    void FrameOpened() override {
        if (framings)
            framings->push_back("framed");
    }
    void ShowRemoval(const ScanSession::Removal& removal) override {
        asked.push_back(removal.changesKept ? "removal, changes kept" : "removal");
    }
    bool Around(Step step, const std::function<void()>& work) override {
        const bool limited = !fullDiskFile.empty() && step != Step::open && step != Step::saveAs &&
                             model->GetCurrentScan()->GetFileName() == fullDiskFile;
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        if (limited) {
            rlimit small = before;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        bool gaveUp = false;
        if (giveUpWait && step != Step::open && step != Step::saveAs) {
            // As the wait message: the step the work reports is the wait,
            // and the user's Esc stops it.
            class GivingUp : public Progress::Reporter {
            public:
                void Step(const std::string&, double) override { shown = true; }
                bool Cancelled() override { return shown; }
                bool shown = false;
            } reporter;
            const Progress::Scope scope(reporter);
            work();
            gaveUp = reporter.shown;
        } else {
            work();
        }
        if (limited)
            setrlimit(RLIMIT_FSIZE, &before);
        return !gaveUp;
    }
};

// What a fresh reader finds in a file: permittivity and comment, or "none".
std::string Stored(const fs::path& file) {
    if (!fs::exists(file))
        return "none";
    HDF::Scan read;
    read.Open(file.string(), true, true);
    return std::to_string(read.permittivity).substr(0, 4) + " " +
           read.userSettings.information["Comment"].asString();
}

std::string Expected(float permittivity, const std::string& comment) {
    return std::to_string(permittivity).substr(0, 4) + " " + comment;
}

class ScanSessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // A write past the file size limit fails as one on a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
    }
    void SetUp() override {
        scan_ = folder_.Path("wall.zscan");
        next_ = folder_.Path("next.zscan");
        target_ = folder_.Path("copy.zscan");
        for (const fs::path& file : {scan_, next_}) {
            const std::string command =
                std::string(KD_PYTHON) + " '" + KdTest::SourcePath("tools/make_zscan.py") + "' scan '" +
                file.string() + "' --kind 4x4 --samples 64 --permittivity 4.0 > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        script_.model = &model_;
    }

    // Another program's save of a comment, unknown to this process's documents.
    void SaveElsewhere(const std::string& comment) {
        Json::Value information;
        information["Comment"] = comment;
        HDF::RewriteScanFile(scan_.string(), {"/UserSettings/Information"}, 64 * 1024, [&](H5::H5File& file) {
            H5::Group settings = file.openGroup("/UserSettings");
            HDF::WriteJsonDataSet(settings, "Information", information);
        });
    }

    // The scan opened afresh as kept holds it, with no target left by a case
    // before; the scan before goes unsaved.
    bool OpenAfresh(const fs::path& kept) {
        if (const auto held = model_.GetCurrentScan())
            held->settingsWritable = false;
        fs::remove(target_);
        fs::copy_file(kept, scan_, fs::copy_options::overwrite_existing);
        return session_.Open(wxFileName(scan_.string()), false).Succeeded();
    }

    KdTest::TempFolder folder_{"scan-session"};
    fs::path scan_;
    fs::path next_;
    fs::path target_;
    Model model_;
    Script script_;
    ScanSession session_{model_, script_, script_};
};

struct Case {
    File file;
    Action action;
    std::vector<Answer> changed; // the answers to the other writer's change
    bool goOn = false;           // the answer to a failed save on the way out
    bool target = false;         // Save As is given the target
    // Expected: the outcome, the questions, the scan's and the target's files,
    // the model's permittivity.
    std::string outcome;
    std::vector<std::string> asked;
    std::string inScan;
    std::string inTarget;
    float permittivity = OwnPermittivity;
};

std::string Name(File file) {
    const char* names[] = {"untouched", "changed elsewhere", "removed", "locked", "full disk"};
    return names[static_cast<int>(file)];
}

std::string Name(Action action) {
    const char* names[] = {"Ctrl+S", "Save As", "next scan", "shut-down"};
    return names[static_cast<int>(action)];
}

std::string Name(Saved saved) {
    const char* names[] = {"written",      "not writable", "failed",    "wait given up", "saved as",
                           "not saved as", "opened again", "discarded", "stayed",        "removed"};
    return names[static_cast<int>(saved)];
}

} // namespace

TEST_F(ScanSessionTest, EveryFileStateWayOutAndAnswer) {
    const std::string mine = Expected(OwnPermittivity, Generated);
    const std::string theirs = Expected(4.0f, "theirs");
    const std::string original = Expected(4.0f, Generated);
    const std::string none = "none";
    using A = Answer;
    const std::vector<Case> cases = {
        {File::untouched, Action::save, {}, false, false, "written", {}, mine, none},
        {File::untouched, Action::saveAs, {}, false, true, "written", {"target"}, original, mine},
        {File::untouched, Action::saveAs, {}, false, false, "not chosen", {"target"}, original, none},
        {File::untouched, Action::nextScan, {}, false, false, "opened", {}, mine, none, 4.0f},
        {File::untouched, Action::shutDown, {}, false, false, "go", {}, mine, none},

        {File::changedElsewhere,
         Action::save,
         {A::overwrite},
         false,
         false,
         "written",
         {"changed"},
         mine,
         none},
        {File::changedElsewhere,
         Action::save,
         {A::giveUp},
         false,
         false,
         "opened again",
         {"changed"},
         theirs,
         none,
         4.0f},
        {File::changedElsewhere,
         Action::save,
         {A::saveAs},
         false,
         true,
         "saved as",
         {"changed", "target"},
         theirs,
         mine},
        {File::changedElsewhere,
         Action::save,
         {A::saveAs},
         false,
         false,
         "not saved as",
         {"changed", "target"},
         theirs,
         none},
        {File::changedElsewhere, Action::saveAs, {}, false, true, "written", {"target"}, theirs, mine},
        {File::changedElsewhere,
         Action::nextScan,
         {A::overwrite},
         false,
         false,
         "opened",
         {"changed, leaving"},
         mine,
         none,
         4.0f},
        {File::changedElsewhere,
         Action::nextScan,
         {A::giveUp},
         false,
         false,
         "opened",
         {"changed, leaving"},
         theirs,
         none,
         4.0f},
        {File::changedElsewhere,
         Action::nextScan,
         {A::stay},
         false,
         false,
         "stayed",
         {"changed, leaving"},
         theirs,
         none},
        {File::changedElsewhere,
         Action::nextScan,
         {A::saveAs},
         false,
         true,
         "opened",
         {"changed, leaving", "target"},
         theirs,
         mine,
         4.0f},
        {File::changedElsewhere,
         Action::shutDown,
         {A::overwrite},
         false,
         false,
         "go",
         {"changed, leaving"},
         mine,
         none},
        {File::changedElsewhere,
         Action::shutDown,
         {A::giveUp},
         false,
         false,
         "go",
         {"changed, leaving"},
         theirs,
         none},
        {File::changedElsewhere,
         Action::shutDown,
         {A::stay},
         false,
         false,
         "stay",
         {"changed, leaving"},
         theirs,
         none},
        // A Save As cancelled on the way out asks again.
        {File::changedElsewhere,
         Action::shutDown,
         {A::saveAs, A::stay},
         false,
         false,
         "stay",
         {"changed, leaving", "target", "changed, leaving"},
         theirs,
         none},

        // Ctrl+S of a scan whose file is gone is Save As.
        {File::removed, Action::save, {}, false, true, "saved as", {"target"}, none, mine},
        {File::removed, Action::save, {}, false, false, "not saved as", {"target"}, none, none},
        {File::removed, Action::saveAs, {}, false, true, "written", {"target"}, none, mine},
        {File::removed, Action::nextScan, {}, false, false, "stayed", {"failed, leaving"}, none, none},
        {File::removed, Action::nextScan, {}, true, false, "opened", {"failed, leaving"}, none, none, 4.0f},
        {File::removed, Action::shutDown, {}, false, false, "stay", {"failed, leaving"}, none, none},
        {File::removed, Action::shutDown, {}, true, false, "go", {"failed, leaving"}, none, none},

        {File::locked, Action::save, {}, false, false, "written", {}, mine, none},
        {File::locked, Action::saveAs, {}, false, true, "written", {"target"}, original, mine},
        {File::locked, Action::nextScan, {}, false, false, "opened", {}, mine, none, 4.0f},
        {File::locked, Action::shutDown, {}, false, false, "go", {}, mine, none},

        {File::fullDisk, Action::save, {}, false, false, "failed", {"failed"}, original, none},
        {File::fullDisk, Action::saveAs, {}, false, true, "written", {"target"}, original, mine},
        {File::fullDisk, Action::nextScan, {}, false, false, "stayed", {"failed, leaving"}, original, none},
        {File::fullDisk,
         Action::nextScan,
         {},
         true,
         false,
         "opened",
         {"failed, leaving"},
         original,
         none,
         4.0f},
        {File::fullDisk, Action::shutDown, {}, false, false, "stay", {"failed, leaving"}, original, none},
        {File::fullDisk, Action::shutDown, {}, true, false, "go", {"failed, leaving"}, original, none},
    };
    const std::string scanCopy = folder_.Path("made.zscan").string();
    fs::copy_file(scan_, scanCopy);
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.file) + ", " + Name(c.action) + ", case " + std::to_string(&c - cases.data()));
        ASSERT_TRUE(OpenAfresh(scanCopy));
        model_.SetPermittivity(OwnPermittivity);
        script_ = Script();
        script_.model = &model_;
        script_.changed.assign(c.changed.begin(), c.changed.end());
        script_.goOn = c.goOn;
        if (c.target)
            script_.targets.push_back(target_.string());

        std::optional<std::thread> holder;
        switch (c.file) {
        case File::changedElsewhere:
            SaveElsewhere("theirs");
            break;
        case File::removed:
            fs::remove(scan_);
            break;
        case File::locked: {
            // Another writer holds the file for a moment: the save waits.
            auto lock = std::make_shared<HDF::ScanFileLock>(scan_.string());
            holder.emplace([lock]() mutable {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                lock.reset();
            });
            break;
        }
        case File::fullDisk:
            script_.fullDiskFile = scan_.string();
            break;
        case File::untouched:
            break;
        }

        std::string outcome;
        switch (c.action) {
        case Action::save:
            outcome = Name(session_.Save());
            break;
        case Action::saveAs: {
            const ScanSession::SavedAs done = session_.SaveAs();
            outcome = !done.chosen ? "not chosen" : done.written ? "written" : "failed";
            break;
        }
        case Action::nextScan: {
            const ScanSession::Opened opened = session_.Open(wxFileName(next_.string()), false);
            outcome = opened.Succeeded()                                     ? "opened"
                      : opened.result == ScanSession::Opened::Result::stayed ? "stayed"
                                                                             : "failed";
            break;
        }
        case Action::shutDown:
            outcome = session_.Leave(ScanSession::Leaving::program) ? "go" : "stay";
            break;
        }
        if (holder)
            holder->join();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(script_.asked, c.asked);
        EXPECT_EQ(Stored(scan_), c.inScan);
        EXPECT_EQ(Stored(target_), c.inTarget);
        EXPECT_FLOAT_EQ(model_.GetPermittivity(), c.permittivity);
        // A Save As that wrote is what the scan's file is from now on.
        if (c.inTarget != none && c.action != Action::nextScan) {
            ASSERT_NE(model_.GetCurrentScan(), nullptr);
            EXPECT_EQ(model_.GetCurrentScan()->GetFileName(), target_.string());
        }
    }
}

// Nothing changed by the user: leaving writes nothing and asks nothing, also
// after another writer's save, whose change stays.
namespace {
// Whether the scan before was still held when the views heard of the next
// one, whose volumes had been built by then.
class ScanBeforeWatch : public ModelBase::IView {
public:
    void OnModelUpdated() override {}
    void OnModelChanged(int changeType) override {
        if (changeType == ModelBase::All)
            heldWhenShown.push_back(!before.expired());
    }
    std::weak_ptr<HDF::Scan> before;
    std::vector<bool> heldWhenShown;
};
} // namespace

TEST_F(ScanSessionTest, TheScanBeforeIsGivenUpBeforeTheNextScanIsShown) {
    ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
    ScanBeforeWatch watch;
    watch.before = model_.GetCurrentScan();
    model_.AddView(&watch);
    const ScanSession::Opened next = session_.Open(wxFileName(next_.string()), false);
    model_.RemoveView(&watch);
    ASSERT_TRUE(next.Succeeded());
    EXPECT_TRUE(next.scanShown);
    EXPECT_EQ(watch.heldWhenShown, std::vector<bool>{false});
}

// What the views hear of an open, in order: the new scan, its framing and
// its drawings.
class OpenWatch : public ModelBase::IView {
public:
    void OnModelUpdated() override { events.push_back("drawn"); }
    void OnModelChanged(int changeType) override {
        if (changeType == ModelBase::All)
            events.push_back("heard");
    }
    std::vector<std::string> events;
};

TEST_F(ScanSessionTest, TheOpenedSceneIsFramedOnceTheViewsHeardOfItAndThenDrawnOnce) {
    OpenWatch watch;
    model_.AddView(&watch);
    script_.framings = &watch.events;
    for (const fs::path& file : {scan_, next_}) {
        SCOPED_TRACE(file.filename().string());
        watch.events.clear();
        ASSERT_TRUE(session_.Open(wxFileName(file.string()), false).Succeeded());
        // Before, the views heard that the scan before had gone.
        const auto heard = std::find(watch.events.begin(), watch.events.end(), "heard");
        EXPECT_EQ(std::vector<std::string>(heard, watch.events.end()),
                  (std::vector<std::string>{"heard", "framed", "drawn"}));
    }
    watch.events.clear();
    const fs::path garbage = folder_.Path("garbage.zscan");
    std::ofstream(garbage) << "not a scan file at all";
    EXPECT_FALSE(session_.Open(wxFileName(garbage.string()), false).Succeeded());
    EXPECT_EQ(std::count(watch.events.begin(), watch.events.end(), "framed"), 0);
    model_.RemoveView(&watch);
}

TEST_F(ScanSessionTest, AScanThatCannotBeReadLeavesTheScanBeforeShown) {
    ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
    const auto before = model_.GetCurrentScan();
    const fs::path garbage = folder_.Path("garbage.zscan");
    std::ofstream(garbage) << "not a scan file at all";
    const ScanSession::Opened failed = session_.Open(wxFileName(garbage.string()), false);
    EXPECT_EQ(failed.result, ScanSession::Opened::Result::notAScan);
    EXPECT_TRUE(failed.scanShown);
    EXPECT_EQ(model_.GetCurrentScan(), before);
    EXPECT_TRUE(model_.HasScanData());
}

TEST_F(ScanSessionTest, AnUntouchedScanIsLeftWithoutWritingOrAsking) {
    for (const bool otherWriter : {false, true}) {
        SCOPED_TRACE(otherWriter ? "another writer saved" : "alone");
        ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
        if (otherWriter)
            SaveElsewhere("theirs");
        struct stat before {};
        ASSERT_EQ(stat(scan_.c_str(), &before), 0);
        EXPECT_TRUE(session_.Leave(ScanSession::Leaving::program));
        struct stat after {};
        ASSERT_EQ(stat(scan_.c_str(), &after), 0);
        EXPECT_TRUE(script_.asked.empty());
        EXPECT_EQ(after.st_ino, before.st_ino) << "the scan was written anew";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(Stored(scan_), Expected(4.0f, otherWriter ? "theirs" : Generated));
    }
}

namespace {

// A scan as one of our generators writes it, and how it is opened.
struct Recording {
    std::string name;
    std::string generator; // under tools/
    std::string options;
    bool convert = false;      // a raw file, converted beside itself on opening
    bool keepsSettings = true; // the oldest files store no settings: Save As copies them as they are
};

std::vector<Recording> Recordings() {
    const char* const versions[] = {"1.0.0.0", "1.0.0.1", "1.0.1.0", "1.0.2.0", "1.0.3.0",
                                    "1.0.3.1", "1.0.3.2", "1.0.3.3", "1.0.3.4", "1.1.3.0",
                                    "2.0.0.0", "2.0.1.0", "2.1.0.0"};
    // The readers' caps: 512 samples; 2040, 160 and 280 A-scans a B-scan.
    const struct {
        const char* kind;
        int aScans;
    } kinds[] = {{"quick", 2040}, {"4x4", 160}, {"8x8", 280}};
    std::vector<Recording> recordings;
    for (const char* version : versions)
        for (const auto& kind : kinds) {
            const std::string v = version;
            recordings.push_back({std::string(kind.kind) + "_" + v, "make_zscan.py",
                                  std::string("--kind ") + kind.kind + " --version " + v, false,
                                  v != "1.0.0.0"});
            if (v == versions[std::size(versions) - 1])
                recordings.push_back({std::string(kind.kind) + "_at_the_caps", "make_zscan.py",
                                      std::string("--kind ") + kind.kind + " --ascans " +
                                          std::to_string(kind.aScans) + " --samples 512"});
        }
    for (const char* kind : {"quick", "4x4", "8x8"})
        recordings.push_back(
            {std::string(kind) + "_converted_from_raw", "make_zm.py", std::string("--kind ") + kind, true});
    for (Recording& recording : recordings)
        std::replace(recording.name.begin(), recording.name.end(), '.', '_');
    return recordings;
}

// What same_recording.py finds different between the files; empty when the
// copy holds the original's recording (and the permittivity, where given).
std::string RecordingDifferences(const fs::path& original, const fs::path& copy,
                                 std::optional<float> permittivity) {
    const fs::path out = copy.string() + ".differences";
    std::string command = std::string(KD_PYTHON) + " '" +
                          KdTest::SourcePath("tests/support/same_recording.py") + "' '" + original.string() +
                          "' '" + copy.string() + "'";
    if (permittivity)
        command += " --permittivity " + std::to_string(*permittivity);
    command += " > '" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return status == 0 ? text : "status " + std::to_string(status) + ": " + text;
}

void PrintTo(const Recording& recording, std::ostream* out) { *out << recording.name; }

class SaveAsAfterRemovalTest : public ScanSessionTest, public testing::WithParamInterface<Recording> {};

} // namespace

// Opening aligns and pads the channels in place for the volumes: a Save As of
// a scan whose file was removed still writes the recording as the file held
// it (B-scans, CTRL, Hardware, the user block), with the user's settings.
TEST_P(SaveAsAfterRemovalTest, WritesTheRecording) {
    const Recording& recording = GetParam();
    const fs::path original = folder_.Path("original.zscan");
    const fs::path made = folder_.Path(recording.convert ? "raw.zm" : "made.zscan");
    const std::string command = std::string(KD_PYTHON) + " '" +
                                KdTest::SourcePath("tools/" + recording.generator) + "' scan '" +
                                made.string() + "' " + recording.options + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const ScanSession::Opened opened = session_.Open(wxFileName(made.string()), recording.convert);
    ASSERT_TRUE(opened.Succeeded());
    const fs::path file = opened.file.GetFullPath().utf8_string();
    fs::copy_file(file, original);
    model_.SetPermittivity(OwnPermittivity);
    fs::remove(file);
    script_.targets.push_back(target_.string());

    const ScanSession::SavedAs done = session_.SaveAs();
    EXPECT_TRUE(done.written);
    EXPECT_TRUE(done.errors.empty()) << done.errors.front();
    EXPECT_EQ(
        RecordingDifferences(original, target_,
                             recording.keepsSettings ? std::optional<float>(OwnPermittivity) : std::nullopt),
        "");
    EXPECT_EQ(model_.GetCurrentScan()->GetFileName(), target_.string());
}

INSTANTIATE_TEST_SUITE_P(EveryVersionAndKind, SaveAsAfterRemovalTest, testing::ValuesIn(Recordings()),
                         [](const testing::TestParamInfo<Recording>& info) { return info.param.name; });

// A removal from outside is told once, saying whether there are changes to
// keep; a removal by this window's own delete is not told at all.
TEST_F(ScanSessionTest, ARemovalIsToldOnceWithWhatItKeeps) {
    struct RemovalCase {
        const char* behaviour;
        bool change;
        bool ownDelete;
        std::optional<bool> changesKept; // none: nothing told
    };
    const RemovalCase cases[] = {
        {"unchanged", false, false, false},
        {"changed", true, false, true},
        {"deleted by this window", true, true, std::nullopt},
    };
    const fs::path kept = folder_.Path("kept.zscan");
    fs::copy_file(scan_, kept);
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        fs::copy_file(kept, scan_, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
        EXPECT_TRUE(session_.SettingsWritable());
        EXPECT_FALSE(session_.TakeRemoval()) << "the file is there";
        if (c.change)
            model_.SetPermittivity(OwnPermittivity);
        fs::remove(scan_);
        if (c.ownDelete)
            session_.ForgetRemoval();
        EXPECT_FALSE(session_.SettingsWritable());
        const std::optional<ScanSession::Removal> told = session_.TakeRemoval();
        ASSERT_EQ(told.has_value(), c.changesKept.has_value());
        if (told) {
            EXPECT_EQ(told->file.GetFullPath().utf8_string(), scan_.string());
            EXPECT_EQ(told->changesKept, *c.changesKept);
            EXPECT_TRUE(told->canSaveAs);
        }
        EXPECT_FALSE(session_.TakeRemoval()) << "told twice";
        model_.GetCurrentScan()->settingsWritable = false;
    }
}

// Ctrl+S of a scan whose file cannot take its settings (the oldest format
// stores none) is Save As; the settings save of a page change asks nothing.
TEST_F(ScanSessionTest, CtrlSOfAScanWhoseFileTakesNoSettingsIsSaveAs) {
    const std::string command = std::string(KD_PYTHON) + " '" + KdTest::SourcePath("tools/make_zscan.py") +
                                "' scan '" + scan_.string() + "' --kind 4x4 --version 1.0.0.0 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
    EXPECT_FALSE(session_.SettingsWritable());
    EXPECT_EQ(session_.SaveSettings(), Saved::notWritable);
    EXPECT_TRUE(script_.asked.empty());
    EXPECT_EQ(session_.Save(), Saved::notSavedAs);
    script_.targets.push_back(target_.string());
    EXPECT_EQ(session_.Save(), Saved::savedAs);
    EXPECT_EQ(script_.asked, (std::vector<std::string>{"target", "target"}));
    EXPECT_TRUE(fs::exists(target_));
}

// An Overwrite of another writer's save that then fails (a full disk) is told
// as a failure, and the other writer's save stays; on the way out the user
// may still stay.
TEST_F(ScanSessionTest, AnOverwriteThatFailsIsToldAndKeepsTheOtherSave) {
    struct OverwriteCase {
        Action action;
        std::string outcome;
        std::vector<std::string> asked;
    };
    const OverwriteCase cases[] = {
        {Action::save, "failed", {"changed", "failed"}},
        {Action::shutDown, "stay", {"changed, leaving", "failed, leaving"}},
    };
    const fs::path kept = folder_.Path("kept.zscan");
    fs::copy_file(scan_, kept);
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(Name(c.action));
        fs::copy_file(kept, scan_, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
        model_.SetPermittivity(OwnPermittivity);
        SaveElsewhere("theirs");
        script_ = Script();
        script_.model = &model_;
        script_.changed = {Answer::overwrite};
        script_.fullDiskFile = scan_.string();
        const std::string outcome = c.action == Action::save                        ? Name(session_.Save())
                                    : session_.Leave(ScanSession::Leaving::program) ? "go"
                                                                                    : "stay";
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(script_.asked, c.asked);
        EXPECT_EQ(Stored(scan_), Expected(4.0f, "theirs"));
        model_.GetCurrentScan()->settingsWritable = false;
    }
}

namespace {

// The name and comment a fresh reader finds in a file, "name|comment", or
// "none".
std::string NameAndComment(const fs::path& file) {
    if (!fs::exists(file))
        return "none";
    HDF::Scan read;
    read.Open(file.string(), true, true);
    return read.userSettings.information["ScanName"].asString() + "|" +
           read.userSettings.information["Comment"].asString();
}

} // namespace

// The project page's name and comment of the open scan are saved by the
// session: after another writer's save it asks as for its own save, and each
// answer does what it says; whatever the user was told, the page adds no
// failure of its own.
TEST_F(ScanSessionTest, TheProjectPagesEditsOfTheOpenScanAskAsItsOwnSaves) {
    using Written = OpenScanWriter::Written;
    enum class Edit { name, comment };
    enum class Other { none, saved, fullDisk, noSettings };
    struct EditCase {
        Edit edit;
        Other other;
        std::vector<Answer> changed;
        bool target;
        Written written;
        std::vector<std::string> asked;
        std::string inScan;
        std::string inTarget;
        std::string modelComment;
    };
    // The generator names the scan; the other writer's save stores a comment only.
    const std::string generatedName = "Fixture 2.1.0.0 \xc3\xbc";
    const std::string original = generatedName + "|" + Generated;
    const std::string theirs = "|theirs";
    const std::string named = std::string("Wall A|") + Generated;
    const std::string commented = generatedName + "|mine";
    const std::string none = "none";
    using A = Answer;
    const EditCase cases[] = {
        {Edit::name, Other::none, {}, false, Written::written, {}, named, none, Generated},
        {Edit::name,
         Other::saved,
         {A::overwrite},
         false,
         Written::written,
         {"changed"},
         named,
         none,
         Generated},
        {Edit::name, Other::saved, {A::giveUp}, false, Written::told, {"changed"}, theirs, none, "theirs"},
        {Edit::name,
         Other::saved,
         {A::saveAs},
         true,
         Written::told,
         {"changed", "target"},
         theirs,
         named,
         Generated},
        {Edit::name,
         Other::saved,
         {A::saveAs},
         false,
         Written::told,
         {"changed", "target"},
         theirs,
         none,
         Generated},
        {Edit::name, Other::fullDisk, {}, false, Written::told, {"failed"}, original, none, Generated},
        {Edit::name, Other::noSettings, {}, false, Written::failed, {}, original, none, Generated},
        {Edit::comment, Other::none, {}, false, Written::written, {}, commented, none, "mine"},
        {Edit::comment,
         Other::saved,
         {A::overwrite},
         false,
         Written::written,
         {"changed"},
         commented,
         none,
         "mine"},
        {Edit::comment, Other::saved, {A::giveUp}, false, Written::told, {"changed"}, theirs, none, "theirs"},
        {Edit::comment,
         Other::saved,
         {A::saveAs},
         true,
         Written::told,
         {"changed", "target"},
         theirs,
         commented,
         "mine"},
        {Edit::comment, Other::fullDisk, {}, false, Written::told, {"failed"}, original, none, "mine"},
        {Edit::comment, Other::noSettings, {}, false, Written::failed, {}, original, none, Generated},
    };
    const fs::path kept = folder_.Path("kept.zscan");
    fs::copy_file(scan_, kept);
    const OpenScanWriter::InPlace writer(session_);
    for (const EditCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        ASSERT_TRUE(OpenAfresh(kept));
        script_ = Script();
        script_.model = &model_;
        script_.changed.assign(c.changed.begin(), c.changed.end());
        if (c.target)
            script_.targets.push_back(target_.string());
        if (c.other == Other::saved)
            SaveElsewhere("theirs");
        if (c.other == Other::fullDisk)
            script_.fullDiskFile = scan_.string();
        if (c.other == Other::noSettings)
            model_.GetCurrentScan()->settingsWritable = false;

        // The page's scan, named through another spelling of the path.
        LocalScan page(wxString::FromUTF8((folder_.Path(".") / "wall.zscan").string()), nullptr,
                       wxDateTime());
        const Written written =
            c.edit == Edit::name ? page.StoreScanName("Wall A") : page.StoreComment("mine");
        EXPECT_EQ(static_cast<int>(written), static_cast<int>(c.written));
        EXPECT_EQ(script_.asked, c.asked);
        EXPECT_EQ(NameAndComment(scan_), c.inScan);
        EXPECT_EQ(NameAndComment(target_), c.inTarget);
        EXPECT_EQ(model_.GetComment(), c.modelComment);
    }
}

// Without the session in place the page writes the file itself.
TEST_F(ScanSessionTest, WithoutTheSessionInPlaceThePageWritesTheFile) {
    ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
    SaveElsewhere("theirs");
    LocalScan page(wxString::FromUTF8(scan_.string()), nullptr, wxDateTime());
    EXPECT_EQ(page.StoreComment("mine"), OpenScanWriter::Written::written);
    EXPECT_TRUE(script_.asked.empty());
    EXPECT_EQ(NameAndComment(scan_), "|mine") << "written by the page itself";
}

// A conflict box still up when the file goes away: what needs the file
// (writing over it, opening it again) gives way to the removal's message and
// the changes stay; Save As, staying and leaving without the changes still do
// what they say.
TEST_F(ScanSessionTest, AFileRemovedWhileTheConflictIsAskedIsToldAsRemoved) {
    struct RemovedCase {
        Action action;
        Answer answer;
        bool target;
        std::string outcome;
        std::vector<std::string> asked;
        std::string inTarget;
    };
    const std::string mine = Expected(OwnPermittivity, Generated);
    const RemovedCase cases[] = {
        {Action::save, Answer::overwrite, false, "removed", {"changed", "removal, changes kept"}, "none"},
        {Action::save, Answer::giveUp, false, "removed", {"changed", "removal, changes kept"}, "none"},
        {Action::save, Answer::saveAs, true, "saved as", {"changed", "target"}, mine},
        {Action::nextScan,
         Answer::overwrite,
         false,
         "stayed",
         {"changed, leaving", "removal, changes kept"},
         "none"},
        {Action::shutDown,
         Answer::overwrite,
         false,
         "stay",
         {"changed, leaving", "removal, changes kept"},
         "none"},
        {Action::shutDown, Answer::giveUp, false, "go", {"changed, leaving"}, "none"},
    };
    const fs::path kept = folder_.Path("kept.zscan");
    fs::copy_file(scan_, kept);
    for (const RemovedCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        ASSERT_TRUE(OpenAfresh(kept));
        // The window looks for a removal every second.
        EXPECT_FALSE(session_.TakeRemoval()) << "the file is there";
        model_.SetPermittivity(OwnPermittivity);
        SaveElsewhere("theirs");
        script_ = Script();
        script_.model = &model_;
        script_.changed = {c.answer};
        script_.whileAsked = [this] { fs::remove(scan_); };
        if (c.target)
            script_.targets.push_back(target_.string());
        std::string outcome;
        if (c.action == Action::save)
            outcome = Name(session_.Save());
        else if (c.action == Action::nextScan)
            outcome = session_.Open(wxFileName(next_.string()), false).Succeeded() ? "opened" : "stayed";
        else
            outcome = session_.Leave(ScanSession::Leaving::program) ? "go" : "stay";
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(script_.asked, c.asked);
        EXPECT_FALSE(fs::exists(scan_)) << "the removed file came back";
        EXPECT_EQ(Stored(target_), c.inTarget);
        EXPECT_FLOAT_EQ(model_.GetPermittivity(), OwnPermittivity);
        // Told once: the window's next look finds nothing new (after leaving
        // the program there is no look).
        if (c.outcome != "go") {
            EXPECT_FALSE(session_.TakeRemoval());
        }
    }
}

// A wait for the file that the user gives up writes nothing: a save asked
// for is told by the wait's message alone, an Overwrite of another writer's
// save too, and on the way out the user chooses between staying and going
// on without the changes.
TEST_F(ScanSessionTest, AWaitGivenUpWritesNothing) {
    struct WaitCase {
        Action action;
        bool otherWriter;
        std::string outcome;
        std::vector<std::string> asked;
    };
    const WaitCase cases[] = {
        {Action::save, false, "wait given up", {}},
        {Action::save, true, "wait given up", {"changed"}},
        {Action::shutDown, false, "stay", {"failed, leaving"}},
    };
    const fs::path kept = folder_.Path("kept.zscan");
    fs::copy_file(scan_, kept);
    for (const WaitCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases));
        ASSERT_TRUE(OpenAfresh(kept));
        model_.SetPermittivity(OwnPermittivity);
        if (c.otherWriter)
            SaveElsewhere("theirs");
        script_ = Script();
        script_.model = &model_;
        script_.changed = {Answer::overwrite};
        script_.giveUpWait = true;
        {
            // Another writer holds the file for as long as the save would
            // wait: from the start, or from its answered question on.
            std::optional<HDF::ScanFileLock> other;
            if (c.otherWriter)
                script_.whileAsked = [&] { other.emplace(scan_.string()); };
            else
                other.emplace(scan_.string());
            const std::string outcome = c.action == Action::save ? Name(session_.Save())
                                        : session_.Leave(ScanSession::Leaving::program) ? "go"
                                                                                        : "stay";
            EXPECT_EQ(outcome, c.outcome);
        }
        EXPECT_EQ(script_.asked, c.asked);
        EXPECT_EQ(Stored(scan_), Expected(4.0f, c.otherWriter ? "theirs" : Generated));
        EXPECT_FLOAT_EQ(model_.GetPermittivity(), OwnPermittivity);
    }
}

// What a Save As that went wrong tells: its errors and files, a backup line
// only where a backup was left, nothing after one that went well.
TEST(ScanSessionSavedAs, FailureNamesTheErrorsAndTheFilesThereAre) {
    const wxString files = "Source file:\n/s/a.zscan\nTarget file:\n/t/b.zscan\n";
    const struct {
        bool written;
        std::vector<wxString> errors;
        const char* backup;
        wxString text;
    } cases[] = {
        {true, {}, "", ""},
        {true, {}, "/t/b.zscan.bak", ""},
        {false, {}, "", "Errors occurred while saving.\n\n" + files},
        {false,
         {"disk full", "no rename"},
         "",
         "Errors occurred while saving:\n\ndisk full\nno rename\n" + files},
        {true,
         {"no backup removed"},
         "/t/b.zscan.bak",
         "Errors occurred while saving:\n\nno backup removed\n" + files + "Backup file:\n/t/b.zscan.bak\n"},
    };
    for (const auto& c : cases) {
        ScanSession::SavedAs done;
        done.chosen = true;
        done.written = c.written;
        done.errors = c.errors;
        done.source = wxFileName("/s/a.zscan");
        done.target = wxFileName("/t/b.zscan");
        if (*c.backup)
            done.backup = wxFileName(c.backup);
        EXPECT_EQ(done.Failure(), c.text) << c.text;
    }
}
