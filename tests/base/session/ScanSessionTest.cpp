// The open scan's life without a display: each state of its file, each way
// out of it and each answer of the user, checked by what a fresh reader finds
// in the files, the model's values and the session's outcome.
#include "base/session/ScanSession.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "base/zscan/FileRewrite.h"
#include "base/zscan/ScanFileLock.h"
#include "base/zscan/StringData.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <H5Cpp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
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

    Answer ChangedElsewhere(const wxString&, bool leaving) override {
        asked.push_back(leaving ? "changed, leaving" : "changed");
        if (changed.empty()) {
            ADD_FAILURE() << "asked once more about the other writer's change";
            return Answer::giveUp;
        }
        const Answer answer = changed.front();
        changed.pop_front();
        return answer;
    }
    bool SaveFailed(const wxString&, const std::string& why, const ScanSession::Leaving* leaving) override {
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
        work();
        if (limited)
            setrlimit(RLIMIT_FSIZE, &before);
        return true;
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
    const char* names[] = {"written",  "not writable", "failed",    "wait given up",
                           "saved as", "opened again", "discarded", "stayed"};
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
         "saved as",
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

        {File::removed, Action::save, {}, false, false, "failed", {"failed"}, none, none},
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
        // The session's model lets the scan before go unsaved.
        if (const auto held = model_.GetCurrentScan())
            held->settingsWritable = false;
        fs::remove(target_);
        fs::copy_file(scanCopy, scan_, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(session_.Open(wxFileName(scan_.string()), false).Succeeded());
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
