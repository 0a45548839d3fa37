// The About dialog in this process, on the display of the test run: its
// pages, the compatibility report and the update stick, with a firmware
// update already in the updater's cache (no network) and drives listed by
// the test.

#include "pc/app/AboutDlg.h"
#include "base/device/SystemEventManager.h"
#include "base/model/Model.h"
#include "common/OptionMap.h"
#include "pc/app/App.h"
#include "tests/pc/app/ProgramEnvironment.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/html/htmlwin.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Opens the About dialog, presses its buttons by id and judges it by the buttons left enabled, the
// texts of its boxes and the files on the drives. main sets up one ProgramEnvironment for the
// whole run; for each test the fixture finds the updater's cache below it and puts in its own
// drive and power probes. A test that needs an update calls OfferFirmware before Open, and it
// keeps an Answers object alive around Press, since a box without a hook would wait for a user.
// TearDown clears what the tests share.
wxIMPLEMENT_APP_NO_MAIN(KD700PCSWApp);

namespace {

namespace fs = std::filesystem;

// The ids must equal those the dialog gives its controls: FindWindow returns null for an unknown
// id, and Enabled and Press need a window that exists.
constexpr int kInstallSoftware = 11112;
constexpr int kDownloadDevice = 11119;
constexpr int kPrepareStick = 11120;
constexpr int kCompatibilityReport = 11125;
const char* const kFeed = "https://127.0.0.1:9/firmware/feed.xml";
// 300008 bytes, the last eight of them different from the rest, so that a copy cut short or
// without its end does not compare equal.
const std::string kPackage = std::string(300000, 'f') + "firmware";

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // The temporary stream truncates an existing file and closes at the end of the statement, so
    // the next line can already read the bytes.
    std::ofstream(file, std::ios::binary) << bytes;
}

// The digest as md5sum prints it, so that the feed's value is not ours.
std::string Md5Sum(const fs::path& file) {
    const std::string command = "md5sum '" + file.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // 32 hex digits and the terminating zero, which the initializer supplies because fread fills
    // only the first 32.
    char digest[33] = {};
    EXPECT_TRUE(pipe && std::fread(digest, 1, 32, pipe.get()) == 32) << command;
    return digest;
}

// Set in main before the tests run, as SetUp reads its folder; the test framework owns and deletes
// the object.
ProgramEnvironment* environment = nullptr;

class ListedDrives : public DriveProbe {
public:
    explicit ListedDrives(std::vector<MountedDrive> drives) : drives_(std::move(drives)) {}
    std::vector<MountedDrive> ListDrives() override { return drives_; }

private:
    std::vector<MountedDrive> drives_;
};

class NoBattery : public PowerProbe {
public:
    std::optional<PowerStatus> Read() override { return PowerStatus{}; }
};

// Answers the dialogs without showing them: questions with the next answer
// (Yes when none is left), other boxes with OK, the folder dialog with the
// next folder (Cancel when none is left). Keeps every box's text.
class Answers : public wxModalDialogHook {
public:
    // The toolkit asks a registered hook before it shows a modal dialog. It holds the object's
    // address, hence no copies, and the destructor has to take it out again.
    Answers() { Register(); }
    ~Answers() override { Unregister(); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    std::vector<wxString> shown;
    std::deque<int> questions;
    std::deque<fs::path> folders;
    int folderDialogs = 0;

protected:
    // Any result but wxID_NONE becomes the dialog's answer without the dialog being shown;
    // wxID_NONE lets it run as usual.
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            shown.push_back(box->GetMessage());
            // A box with only OK uses up no queued answer, so questions lists answers for Yes/No
            // boxes alone.
            if (!(box->GetMessageDialogStyle() & wxYES_NO))
                return wxID_OK;
            const int answer = questions.empty() ? wxID_YES : questions.front();
            if (!questions.empty())
                questions.pop_front();
            return answer;
        }
        if (auto* chooser = dynamic_cast<wxDirDialog*>(dialog)) {
            ++folderDialogs;
            if (folders.empty())
                return wxID_CANCEL;
            // The toolkit's own SetPath only moves the shown folder; the
            // answer is what the base class holds.
            chooser->wxDirDialogBase::SetPath(wxString::FromUTF8(folders.front().string()));
            folders.pop_front();
            return wxID_OK;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class AboutDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache_ = fs::path(environment->folder.Path("XDG_CACHE_HOME")) / "TPX" / "updater";
        fs::create_directories(cache_);
        fs::permissions(cache_, fs::perms::owner_all);
        // The paths lie in this test's own temporary folder, so the probes are replaced before
        // each test. "disk" is listed as fixed and "stick" as removable, which is the difference
        // the stick copy decides by.
        SystemEventManager::GetInstance().SetProbes(
            std::make_unique<ListedDrives>(
                std::vector<MountedDrive>{{folder_.Path("disk").string(), "sda1", false, ""},
                                          {folder_.Path("stick").string(), "sdb1", true, "STICK"}}),
            std::make_unique<NoBattery>());
        for (const char* drive : {"disk", "stick"})
            fs::create_directories(folder_.Path(drive));
    }
    void TearDown() override {
        if (dialog_ != nullptr)
            dialog_->Destroy();
        // The cache folder belongs to the whole run: a package left here would offer an update to
        // the next test, even to the one that expects none.
        fs::remove_all(cache_);
        OptionMap::Clear("dev_mode");
    }

    // A firmware update in the cache as a finished download leaves it; its
    // feed gives the package's digest or a wrong one.
    void OfferFirmware(bool rightDigest = true) {
        // The names of the notes and the package are the last parts of the links in the feed
        // below.
        WriteBytes(cache_ / "notes.html", "<html><body>New firmware</body></html>");
        WriteBytes(cache_ / "kd700-13.bin", kPackage);
        // The package has to be written first, as md5sum reads it from the disk. The wrong digest
        // keeps the length of a real one.
        const std::string md5 = rightDigest ? Md5Sum(cache_ / "kd700-13.bin") : std::string(32, '0');
        WriteBytes(cache_ / "feed.xml",
                   "<rss><channel><language>en</language><item><title>Firmware 13</title>"
                   "<sparkle:releaseNotesLink>https://127.0.0.1:9/firmware/notes.html"
                   "</sparkle:releaseNotesLink><enclosure url=\"https://127.0.0.1:9/firmware/kd700-13.bin\" "
                   "sparkle:version=\"13\" sparkle:md5=\"" +
                       md5 + "\"/></item></channel></rss>");
    }

    AboutDlg& Open() {
        // Only the latest dialog is remembered for TearDown, so a test that opens a second one
        // destroys the first itself.
        dialog_ = new AboutDlg(nullptr, AboutDlg::ID_DIALOG, "About", wxDefaultPosition, wxSize(400, 300),
                               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
        dialog_->Show();
        dialog_->InitDialog();
        // Update events normally arrive in idle time; sending them here gives the buttons their
        // state at once.
        dialog_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return *dialog_;
    }
    bool Enabled(int id) const {
        dialog_->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog_->FindWindow(id)->IsEnabled();
    }
    // The handler runs inside this call, so its boxes and files can be checked right after it. The
    // event goes straight to the window and would reach a disabled button too, which is why tests
    // ask Enabled separately.
    void Press(int id) const {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog_->FindWindow(id));
        dialog_->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }
    std::vector<std::string> StickFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.Path("stick")))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order; sorting makes the names comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    KdTest::TempFolder folder_{"kd-about-drives"};
    fs::path cache_;
    AboutDlg* dialog_ = nullptr;
};

TEST_F(AboutDlgTest, FivePagesAndSixInDeveloperModeEndingWithCompatibility) {
    EXPECT_EQ(Open().GetNotebook()->GetPageCount(), 5u);
    EXPECT_EQ(dialog_->FindWindow(kCompatibilityReport), nullptr);
    dialog_->Destroy();
    // Set between the two dialogs, so that the second one is built with the flag on.
    OptionMap::SetFlag("dev_mode", true);
    wxNotebook* pages = Open().GetNotebook();
    ASSERT_EQ(pages->GetPageCount(), 6u);
    EXPECT_EQ(pages->GetPageText(5), "Compatibility");
}

// a.b.c.d of a scan-file version is a·2^24 + b·2^16 + c·2^8 + d.
std::string ScanVersionLine(const std::string& name) {
    unsigned long value = 0;
    wxStringTokenizer parts(name, ".");
    while (parts.HasMoreTokens())
        value = value * 256 + std::stoul(parts.GetNextToken().ToStdString());
    char hex[32];
    std::snprintf(hex, sizeof hex, "%lx", value);
    return name + " ( 0x" + hex + " )";
}

TEST_F(AboutDlgTest, CompatibilityReportListsTheFileVersionsInNameOrder) {
    OptionMap::SetFlag("dev_mode", true);
    Open();
    auto* report = dynamic_cast<wxHtmlWindow*>(dialog_->FindWindow(kCompatibilityReport));
    ASSERT_NE(report, nullptr);
    const std::string text = report->ToText().utf8_string();
    std::vector<std::string> expected = {"File versions", "HDF file versions (.zscan)"};
    for (const char* version : {"1.0.0.0", "1.0.0.1", "1.0.1.0", "1.0.2.0", "1.0.3.0", "1.0.3.1", "1.0.3.2",
                                "1.0.3.3", "1.0.3.4", "1.1.3.0", "2.0.0.0", "2.0.1.0", "2.1.0.0"})
        expected.push_back(ScanVersionLine(version));
    expected.push_back("ZEMF file versions (.zm)");
    for (const char* version : {"0.1.0.2 ( 0x", "0.2.0.0 ( 0x", "0.2.0.3 ( 0x"})
        expected.push_back(version);
    expected.push_back("KD700 FPGA versions:");
    for (const char* version : {"1.2.2 ( 0x", "3.3.0 ( 0x"})
        expected.push_back(version);
    // Only the labels are expected, because the values behind them depend on the machine's
    // graphics driver.
    expected.insert(expected.end(),
                    {"Local OpenGL", "Version : ", "Vendor : ", "Renderer : ", "Extensions : "});
    // Each part is searched from the end of the one before, so the order counts while other text
    // may stand between the parts.
    size_t at = 0;
    for (const std::string& part : expected) {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after offset " << at << " in\n" << text;
        at = found + part.size();
    }
}

TEST_F(AboutDlgTest, WithoutAnUpdateNothingCanBeDownloaded) {
    Open();
    EXPECT_FALSE(Enabled(kInstallSoftware));
    EXPECT_FALSE(Enabled(kDownloadDevice));
    EXPECT_FALSE(Enabled(kPrepareStick));
}

TEST_F(AboutDlgTest, StickCopyRefusesAFixedDiskThenCopiesOntoTheRemovableRoot) {
    OfferFirmware();
    Open();
    EXPECT_FALSE(Enabled(kDownloadDevice));
    ASSERT_TRUE(Enabled(kPrepareStick));
    Answers answers;
    // The disk and a folder below the stick are refused and the dialog asks again; only the
    // stick's root is taken.
    answers.folders = {folder_.Path("disk"), folder_.Path("stick") / "sub", folder_.Path("stick")};
    fs::create_directories(folder_.Path("stick") / "sub");
    Press(kPrepareStick);
    EXPECT_EQ(answers.folderDialogs, 3);
    // The first box is the question before the folder dialog, answered Yes as no answer is queued;
    // two refusals and the success follow.
    ASSERT_EQ(answers.shown.size(), 4u);
    EXPECT_TRUE(answers.shown[1].StartsWith("Only removable devices can be prepared.")) << answers.shown[1];
    EXPECT_TRUE(answers.shown[2].StartsWith("Only removable devices can be prepared.")) << answers.shown[2];
    EXPECT_TRUE(answers.shown[3].StartsWith("Successfuly prepared")) << answers.shown[3];
    const fs::path copy = folder_.Path("stick") / "kd700-13.bin";
    const std::string command = "cmp -s '" + copy.string() + "' '" + (cache_ / "kd700-13.bin").string() + "'";
    // cmp exits with 0 only when both files exist and hold the same bytes.
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(StickFiles(), (std::vector<std::string>{"kd700-13.bin", "sub"}));
    EXPECT_TRUE(fs::is_empty(folder_.Path("disk")));
}

TEST_F(AboutDlgTest, AnExistingPackageOnTheStickIsReplacedOnlyAfterYes) {
    OfferFirmware();
    const fs::path copy = folder_.Path("stick") / "kd700-13.bin";
    WriteBytes(copy, "old package");
    Open();
    struct Case {
        int answer;
        std::string content;
        const char* result;
    };
    // No comes first: it must leave the old package in place, which the Yes case then needs to be
    // asked again.
    for (const Case& c : {Case{wxID_NO, "old package", "Failed to prepare"},
                          Case{wxID_YES, kPackage, "Successfuly prepared"}}) {
        Answers answers;
        // The first Yes starts the preparation; the case's answer goes to the question that names
        // the existing package.
        answers.questions = {wxID_YES, c.answer};
        answers.folders = {folder_.Path("stick")};
        Press(kPrepareStick);
        ASSERT_EQ(answers.shown.size(), 3u);
        EXPECT_TRUE(answers.shown[1].Contains("kd700-13.bin")) << answers.shown[1];
        EXPECT_TRUE(answers.shown[2].StartsWith(c.result)) << answers.shown[2];
        EXPECT_EQ(ReadBytes(copy), c.content);
        EXPECT_EQ(StickFiles(), std::vector<std::string>{"kd700-13.bin"});
    }
}

TEST_F(AboutDlgTest, AWrongDigestDeletesThePackageAndDisablesTheStickButton) {
    OfferFirmware(false);
    Open();
    // Opening the dialog does not reveal the wrong digest; the check comes with the press, before
    // any folder is asked for.
    ASSERT_TRUE(Enabled(kPrepareStick));
    Answers answers;
    answers.folders = {folder_.Path("stick")};
    Press(kPrepareStick);
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_TRUE(answers.shown[1].StartsWith("Checksum error")) << answers.shown[1];
    EXPECT_EQ(answers.folderDialogs, 0);
    EXPECT_FALSE(fs::exists(cache_ / "kd700-13.bin"));
    EXPECT_FALSE(Enabled(kPrepareStick));
    // With the package deleted there is something to download again.
    EXPECT_TRUE(Enabled(kDownloadDevice));
    EXPECT_TRUE(fs::is_empty(folder_.Path("stick")));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    environment = new ProgramEnvironment(std::string("NoDisclaimer=1\n[AppCast]\nKD700=") + kFeed + "\n");
    ::testing::AddGlobalTestEnvironment(environment);
    return RUN_ALL_TESTS();
}
