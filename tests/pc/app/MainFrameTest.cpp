// The main window in this process, its dialogs answered through the GUI
// library's dialog test hooks, on the display of the test run.

#include "pc/app/MainFrame.h"
#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "pc/app/App.h"
#include "tests/pc/app/ProgramEnvironment.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/testing.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

wxIMPLEMENT_APP_NO_MAIN(KD700PCSWApp);

namespace {

using KdTest::TempFolder;

void PumpFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Answers a message box with OK and keeps its text.
class CaptureMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    explicit CaptureMessage(wxString* text) : text_(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *text_ = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* text_;
};

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scan_ = folder_.Path("wall.zscan");
        const std::string command = std::string(KD_PYTHON) + " " KD_SOURCE_DIR "/tools/make_zscan.py scan '" +
                                    scan_.string() + "' --kind 8x8 --sample-distance 20 > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        frame_ = new MainFrame(nullptr, MainFrame::ID_FRAME, "Talvo Pravik KD 700", wxDefaultPosition,
                               wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
        frame_->Show();
        // The start-up timer restores the layout; without a start-up file
        // the analysis page leaves the notebook.
        PumpFor(0.5);
    }
    void TearDown() override {
        frame_->Destroy();
        PumpFor(0.2);
    }

    void Load(const std::filesystem::path& file) { frame_->LoadScan(wxFileName(file.string()), false); }
    // The path the save dialog answers with.
    void Answer(const std::filesystem::path& path) {
        frame_->SetSavePathChooser(
            [path](const wxString&, const wxString&) { return wxString(path.string()); });
    }
    wxString CurrentFile() const {
        return wxString::FromUTF8(Model::GetInstance()->GetCurrentScan()->GetFileName());
    }

    TempFolder folder_;
    std::filesystem::path scan_;
    MainFrame* frame_ = nullptr;
};

} // namespace

TEST_F(MainFrameTest, WithoutStartupFileOnlyTheProjectPageIsShown) {
    EXPECT_EQ(frame_->GetNotebook()->GetPageCount(), 1u);
    EXPECT_TRUE(frame_->IsEnabled());
    EXPECT_EQ(frame_->GetTitle(), "Talvo Pravik KD 700");
}

TEST_F(MainFrameTest, SaveAsOntoTheOpenFileSavesInPlace) {
    Load(scan_);
    EXPECT_EQ(frame_->GetNotebook()->GetPageCount(), 2u);
    Answer(scan_);
    EXPECT_TRUE(frame_->SaveScanAs());
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("wall.~zscan")));
    EXPECT_EQ(CurrentFile(), wxString(scan_.string()));
}

TEST_F(MainFrameTest, FailingCopyRestoresTheBackupAndListsThePaths) {
    Load(scan_);
    const std::filesystem::path target = folder_.Path("other.zscan");
    folder_.Write("other.zscan", "the old target");
    frame_->SetFileCopier([](const wxString&, const wxString& to) {
        std::ofstream(to.utf8_string()) << "half";
        return false;
    });
    wxString message;
    bool saved = true;
    Answer(target);
    wxTEST_DIALOG(saved = frame_->SaveScanAs(), CaptureMessage(&message));
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(target), "the old target");
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("other.~zscan")));
    EXPECT_EQ(message.utf8_string(),
              "Errors occurred while saving:\n\nCouldn't copy current file to target file!\n"
              "Source file:\n" +
                  scan_.string() + "\nTarget file:\n" + target.string() + "\nBackup file:\n\n");
    // The document still belongs to its own file.
    EXPECT_EQ(CurrentFile(), wxString(scan_.string()));
}

TEST_F(MainFrameTest, ProtectedFolderTouchesNothing) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    Load(scan_);
    const std::filesystem::path locked = folder_.Path("locked");
    std::filesystem::create_directories(locked);
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    wxString message;
    Answer(locked / "x.zscan");
    wxTEST_DIALOG(frame_->SaveScanAs(), CaptureMessage(&message));
    EXPECT_TRUE(message.StartsWith("Errors occurred while saving.\n\nSource file:\n"));
    EXPECT_TRUE(std::filesystem::is_empty(locked));
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(MainFrameTest, InvalidFileShowsTheReadersMessageAndKeepsTheTitle) {
    Load(scan_);
    const wxString title = frame_->GetTitle();
    folder_.Write("broken.zscan", "not a scan file at all");
    wxString message;
    wxTEST_DIALOG(frame_->LoadScan(wxFileName(folder_.Path("broken.zscan").string()), false),
                  CaptureMessage(&message));
    EXPECT_TRUE(message.StartsWith("The selected file is not a valid Talvo Measuring file\n\n")) << message;
    EXPECT_EQ(frame_->GetTitle(), title);
    // The scan opened last is still the open one.
    EXPECT_EQ(wxGetApp().GetCurrentScanPath(), wxString(scan_.string()));
}

TEST_F(MainFrameTest, UnknownReportFormatFailsWithTheBox) {
    Load(scan_);
    wxString message;
    bool generated = true;
    wxTEST_DIALOG(generated = MainFrame::GenerateReport(7), CaptureMessage(&message));
    EXPECT_FALSE(generated);
    EXPECT_EQ(message, "Failed to generate report!");
}

TEST_F(MainFrameTest, DeletedScanFileStopsImageExportButNotReports) {
    Load(scan_);
    EXPECT_TRUE(frame_->CanExportImages());
    std::filesystem::remove(scan_);
    EXPECT_FALSE(frame_->CanExportImages());
    EXPECT_TRUE(frame_->CanGenerateReport());
}

// A "kernel.cfg" in the configuration folder at start-up: one box for a file
// that does not load; one box listing the re-read's complaints numbered from
// 1, each once.
TEST(MainFrameStart, KernelConfigProblemsAreShownInOneBox) {
    ModelBase* model = Model::GetInstance();
    const std::string previous = model->GetConfigString();
    const std::filesystem::path config =
        std::filesystem::path(getenv("XDG_CONFIG_HOME")) / "TPX" / "kernel.cfg";
    std::filesystem::create_directories(config.parent_path());
    struct Case {
        const char* text;
        std::string shown;
    };
    const std::string refused =
        "AlgoAutoGain::ParseParamsFromJsonConfig: JSON Exception - Negative integer can not be converted to "
        "unsigned integer";
    const Case cases[] = {
        // The automatic gain of both processing chains refuses the length.
        {R"({"AutoGain": {"HalfLenTriangle": -1}})",
         "Errors occurred during reading the kernel config:\n1: " + refused + "\n2: " + refused},
        {"{ not json", "Failed to load kernel config file!\n(Please see log output for details.)"},
    };
    for (const Case& c : cases) {
        std::ofstream(config) << c.text;
        wxString shown;
        MainFrame* frame = nullptr;
        wxTEST_DIALOG(frame = new MainFrame(nullptr, MainFrame::ID_FRAME, "Talvo Pravik KD 700",
                                            wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE),
                      CaptureMessage(&shown));
        frame->Destroy();
        PumpFor(0.2);
        EXPECT_EQ(shown.utf8_string(), c.shown) << c.text;
    }
    std::filesystem::remove(config);
    model->SetConfigString(previous.empty() ? "{}" : previous);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);
    return RUN_ALL_TESTS();
}
