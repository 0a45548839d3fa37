// The main window in this process, its dialogs answered through the GUI
// library's dialog test hooks, on the display of the test run.

#include "pc/app/MainFrame.h"
#include "base/model/Model.h"
#include "base/project/RawScanConversion.h"
#include "base/scan/Scan.h"
#include "common/LogWriter.h"
#include "pc/app/App.h"
#include "pc/shell/AppConfig.h"
#include "pc/workspace/PropertiesParam.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/RenderWindowInteractor.h"
#include "pc/wx/SliderCtrlDbl.h"
#include "tests/pc/app/ProgramEnvironment.h"
#include "tests/support/Capture.h"
#include "tests/support/Paths.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Answers a message box with OK and keeps its text (and its caption).
class CaptureMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    explicit CaptureMessage(wxString* text, wxString* caption = nullptr) : text_(text), caption_(caption) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *text_ = dialog->GetMessage();
        if (caption_ != nullptr)
            *caption_ = dialog->GetCaption();
        return wxID_OK;
    }

private:
    wxString* text_;
    wxString* caption_;
};

// Answers a message box with the answer and keeps its text, and whether a
// busy message was up under it.
class AnswerMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    AnswerMessage(int answer, wxString* text, bool* busyUnder)
        : answer_(answer), text_(text), busyUnder_(busyUnder) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *text_ = dialog->GetMessage();
        *busyUnder_ = RenderWindowInteractor::Held();
        return answer_;
    }

private:
    int answer_;
    wxString* text_;
    bool* busyUnder_;
};

// Keeps the text of every modal dialog shown while it lives (empty for one
// that is no message box) and answers each with OK.
class DialogRecorder : public wxModalDialogHook {
public:
    DialogRecorder() { Register(); }
    ~DialogRecorder() override { Unregister(); }
    std::vector<wxString> shown;

protected:
    int Enter(wxDialog* dialog) override {
        const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        shown.push_back(box ? box->GetMessage() : wxString());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// What a command prints on its standard output.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers a message box with OK, keeps its text and runs what the box does to
// the window behind it while it is up.
class BoxWhile : public wxExpectModalBase<wxMessageDialog> {
public:
    BoxWhile(wxString* text, std::function<void()> shown) : text_(text), shown_(std::move(shown)) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *text_ = dialog->GetMessage();
        shown_();
        return wxID_OK;
    }

private:
    wxString* text_;
    std::function<void()> shown_;
};

// A scan file written by the generator with the arguments.
void MakeScan(const std::filesystem::path& file, const std::string& arguments) {
    const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") +
                                " scan " + arguments + " '" + file.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// A 4x4 raw scanner file written by the generator.
void MakeRaw(const std::filesystem::path& file) {
    const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zm.py") +
                                " scan --kind 4x4 " + Quoted(file) + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// The permittivity and the comment a scan file stores, read with h5py.
std::string StoredSettings(const std::filesystem::path& file) {
    return Output(std::string(KD_PYTHON) +
                  " -c \"import h5py, json, sys; f = h5py.File(sys.argv[1], 'r'); "
                  "a = json.loads(f['/UserSettings/Application'][()]); "
                  "i = json.loads(f['/UserSettings/Information'][()]); "
                  "print(a['Processing']['Permittivity'], i['Comment'])\" " +
                  Quoted(file));
}

// The names and digests of a scan file's preview pictures, read with h5py.
std::string StoredPreviews(const std::filesystem::path& file) {
    return Output(std::string(KD_PYTHON) +
                  " -c \"import h5py, hashlib, sys; f = h5py.File(sys.argv[1], 'r'); "
                  "print([(n, hashlib.md5(f['Images'][n][()].tobytes()).hexdigest()) for n in "
                  "sorted(f['Images'])])\" " +
                  Quoted(file));
}

// Replaces the text as typing does, marking it modified.
void TypeText(wxTextCtrl* field, const wxString& text) {
    field->SelectAll();
    field->WriteText(text);
    field->MarkDirty();
}

// What the toolkit sends a field when another window takes the focus.
void TakeFocusFrom(wxWindow* field) {
    wxFocusEvent loss(wxEVT_KILL_FOCUS, field->GetId());
    loss.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(loss);
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scan_ = folder_.Path("wall.zscan");
        const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") +
                                    " scan '" + scan_.string() +
                                    "' --kind 8x8 --sample-distance 20 > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        MakeFrame();
    }
    void TearDown() override {
        // The model outlives the frame: the next test's first open would save
        // this scan into a folder that is gone by then, and say so in a box.
        if (const auto scan = Model::GetInstance()->GetCurrentScan())
            scan->settingsWritable = false;
        DestroyFrame();
    }

    void MakeFrame() {
        frame_ = new MainFrame(nullptr, MainFrame::ID_FRAME, "Talvo Pravik KD 700", wxDefaultPosition,
                               wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
        frame_->Show();
        // The start-up timer restores the layout; without a start-up file
        // the analysis page leaves the notebook.
        PumpFor(0.5);
    }
    void DestroyFrame() {
        if (frame_)
            frame_->Destroy();
        PumpFor(0.2);
    }
    // A menu command as the menu sends it.
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        frame_->GetEventHandler()->ProcessEvent(event);
    }

    void Load(const std::filesystem::path& file) { frame_->LoadScan(wxFileName(file.string()), false); }
    // The path the save dialog answers with.
    void Answer(const std::filesystem::path& path) {
        frame_->SetSavePathChooser(
            [path](const wxString&, const wxString&) { return wxString(path.string()); });
    }
    wxSliderCtrlDbl* PermittivityField() const {
        return dynamic_cast<wxSliderCtrlDbl*>(frame_->FindWindow(PropertiesParam::ID_PERMITTIVITY));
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

// The project page writes nothing into the scan's fields: its one field
// shows a hint whole; the analysis page has its file name and access back.
TEST_F(MainFrameTest, TheProjectPageHasTheStatusBarInOneFieldAndTheAnalysisPageHasTheScansFields) {
    wxStatusBar* status = frame_->GetStatusBar();
    const wxString hint =
        "Scans on the device are not opened directly: copy the scan to the archive to open it.";
    wxRect field;
    ASSERT_EQ(status->GetFieldsCount(), 1);
    ASSERT_TRUE(status->GetFieldRect(0, field));
    EXPECT_GE(field.width, status->GetTextExtent(hint).x);
    Load(scan_);
    for (const int page : {1, 0, 1}) {
        frame_->SelectPage(page);
        PumpFor(0.2);
        SCOPED_TRACE(page);
        ASSERT_EQ(status->GetFieldsCount(), page == 0 ? 1 : 3);
        if (page == 1) {
            EXPECT_EQ(status->GetStatusWidth(1), 450);
            EXPECT_EQ(status->GetStatusWidth(2), 100);
            EXPECT_EQ(status->GetStatusText(1), scan_.filename().string());
        }
    }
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
                  scan_.string() + "\nTarget file:\n" + target.string() + "\n");
    // The document still belongs to its own file.
    EXPECT_EQ(CurrentFile(), wxString(scan_.string()));
}

// A folder the program may not write into: the save stops before it creates
// anything. Root writes into any folder whatever its mode, so only a folder
// that is no folder stops root too.
TEST_F(MainFrameTest, ProtectedFolderTouchesNothing) {
    Load(scan_);
    const std::filesystem::path locked = folder_.Path("locked");
    const std::filesystem::path plainFile = folder_.Path("plain");
    struct Case {
        const char* name;
        std::filesystem::path folder;
        bool rootWrites;
    };
    const Case cases[] = {
        {"folder without write permission", locked, true},
        {"a file in place of the folder", plainFile, false},
        {"a missing folder under a file", plainFile / "below", false},
    };
    std::filesystem::create_directories(locked);
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    folder_.Write("plain", "a plain file");
    for (const Case& c : cases) {
        if (c.rootWrites && geteuid() == 0)
            continue;
        wxString message;
        bool saved = true;
        Answer(c.folder / "x.zscan");
        wxTEST_DIALOG(saved = frame_->SaveScanAs(), CaptureMessage(&message));
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(message.utf8_string(), "Errors occurred while saving.\n\nSource file:\n" + scan_.string() +
                                             "\nTarget file:\n" + (c.folder / "x.zscan").string() + "\n")
            << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(locked)) << c.name;
        EXPECT_EQ(ReadBytes(plainFile), "a plain file") << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 3) << c.name;
        EXPECT_EQ(CurrentFile(), wxString(scan_.string())) << c.name;
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// A script's page switch selects the page and lets the events waiting then
// run while the script is still busy; a switch to the page already shown
// does neither.
TEST_F(MainFrameTest, ScriptPageSwitchesSelectAndYield) {
    Load(scan_);
    struct Case {
        int startPage;
        const char* call;
        int endPage;
        bool yields;
    };
    const Case cases[] = {
        {1, "SwitchToTransferPanel", 0, true},
        {0, "SwitchToVisuPanel", 1, true},
        {1, "SwitchToVisuPanel", 1, false},
        {0, "SwitchToTransferPanel", 0, false},
    };
    // What a waiting event saw when it ran.
    struct Seen {
        bool ran = false;
        bool busy = false;
        int page = -1;
    };
    wxNotebook* notebook = frame_->GetNotebook();
    for (const Case& c : cases) {
        frame_->SelectPage(c.startPage);
        PumpFor(0.2);
        ASSERT_EQ(notebook->GetSelection(), c.startPage);
        const std::string script = folder_.Write("switch.lua", std::string("VisuApp():") + c.call + "()\n");
        frame_->SetScriptPathChooser([script](const wxString&, const wxString&) { return wxString(script); });
        int changes = 0;
        const auto countChange = [&changes](wxBookCtrlEvent& event) {
            ++changes;
            event.Skip();
        };
        notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, countChange);
        auto seen = std::make_shared<Seen>();
        frame_->CallAfter([seen, notebook] { *seen = {true, wxIsBusy(), notebook->GetSelection()}; });
        wxString message;
        wxTEST_DIALOG(Command(MainFrame::ID_EXECUTE_SCRIPT), CaptureMessage(&message));
        const Seen during = *seen;
        notebook->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGED, countChange);
        PumpFor(0.1);
        EXPECT_EQ(message, "Script successfully executed.") << c.call;
        EXPECT_EQ(notebook->GetSelection(), c.endPage) << c.call;
        EXPECT_EQ(changes, c.yields ? 1 : 0) << c.call;
        EXPECT_EQ(during.ran, c.yields) << c.call;
        if (c.yields) {
            EXPECT_TRUE(during.busy) << c.call << ": ran after the script";
            EXPECT_EQ(during.page, c.endPage) << c.call << ": ran before the switch";
        }
    }
}

// The user reads what a failed opening means, under the program's caption;
// the reader's own message goes to the log.
TEST_F(MainFrameTest, FailedOpeningIsToldInTheUsersWordsAndKeepsTheTitle) {
    Load(scan_);
    const wxString title = frame_->GetTitle();
    folder_.Write("broken.zscan", "not a scan file at all");
    std::filesystem::create_directory(folder_.Path("folder.zscan"));
    ASSERT_EQ(::mkfifo(folder_.Path("pipe.zscan").c_str(), 0600), 0);
    const std::string missing = folder_.Path("gone.zscan").string();
    const struct {
        const char* behaviour;
        std::string file, message;
    } cases[] = {
        {"a file that is no scan file", folder_.Path("broken.zscan").string(),
         "The selected file is not a valid Talvo Measuring file\n\nThe file is damaged or not a KD 700 scan "
         "file."},
        {"a file that is not there", missing, "The file " + missing + " was not found."},
        {"a folder", folder_.Path("folder.zscan").string(),
         folder_.Path("folder.zscan").string() + " is a folder, a pipe or a device, not a scan file."},
        {"a pipe without a writer", folder_.Path("pipe.zscan").string(),
         folder_.Path("pipe.zscan").string() + " is a folder, a pipe or a device, not a scan file."},
    };
    for (const auto& c : cases) {
        auto writer = std::make_shared<KdTest::RecordingWriter>();
        const auto previous = Log::SetWriter(writer, false);
        wxString message, caption;
        wxTEST_DIALOG(frame_->LoadScan(wxFileName(c.file), false), CaptureMessage(&message, &caption));
        if (previous)
            Log::SetWriter(previous, false);
        else
            Log::ResetWriter();
        EXPECT_EQ(message.utf8_string(), c.message) << c.behaviour;
        EXPECT_EQ(caption, "Talvo Pravik KD 700") << c.behaviour;
        EXPECT_EQ(message.Find("H5"), wxNOT_FOUND) << c.behaviour;
        bool logged = false;
        for (const auto& record : writer->records)
            logged |= record.tag == "LoadScan" && record.text.find(c.file) != std::string::npos;
        EXPECT_TRUE(logged) << c.behaviour << ": the cause is not in the log";
        EXPECT_EQ(frame_->GetTitle(), title) << c.behaviour;
        EXPECT_TRUE(frame_->GetVisuPanel()->IsEnabled()) << c.behaviour << ": the open scan's page is off";
        // The scan opened last is still the open one.
        EXPECT_EQ(frame_->GetOpenScanFile().GetFullPath(), wxString(scan_.string())) << c.behaviour;
    }
}

// A raw file opens read-only although it could be written: the box says that
// its format is only read and how to keep changes; a protected file keeps
// the plain message.
TEST_F(MainFrameTest, ReadOnlyOpeningSaysWhy) {
    const std::filesystem::path raw = folder_.Path("raw.zm");
    MakeRaw(raw);
    wxString message, caption;
    wxTEST_DIALOG(Load(raw), CaptureMessage(&message, &caption));
    EXPECT_EQ(message,
              "This file format is opened read-only: settings will not be saved within this file.\nTo "
              "keep your changes, save the scan with \"Save Scan File As...\".");
    EXPECT_EQ(caption, "Talvo Pravik KD 700");

    std::filesystem::permissions(scan_, std::filesystem::perms::owner_read);
    if (access(scan_.c_str(), W_OK) == 0)
        GTEST_SKIP() << "a privileged user writes any file";
    wxTEST_DIALOG(Load(scan_), CaptureMessage(&message));
    EXPECT_EQ(message,
              "The selected scan file is not writable.\nSettings will not be saved within this file.");
}

// A value typed into the permittivity field and not yet committed belongs to
// the scan it was typed for: opening another scan saves it with that scan.
// The box of the next opening takes the focus from the field once the page
// shows the new scan, so the new scan keeps its own value.
TEST_F(MainFrameTest, AnEditLeftInAFieldStaysWithItsScanWhenAnotherOpens) {
    const std::filesystem::path wall = folder_.Path("wall4.zscan");
    const std::filesystem::path old = folder_.Path("old.zscan");
    MakeScan(wall, "--kind 8x8 --sample-distance 20 --permittivity 4.0");
    MakeScan(old, "--kind 8x8 --sample-distance 20 --version 1.0.0.0 --permittivity 5.2");
    Load(wall);
    wxSliderCtrlDbl* field = PermittivityField();
    ASSERT_NE(field, nullptr);
    ASSERT_DOUBLE_EQ(field->GetValue(), 4.0);
    TypeText(field->GetTextCtrl(), "9");
    wxString message;
    wxString shownUnderTheBox;
    wxTEST_DIALOG(Load(old), BoxWhile(&message, [&] {
                      shownUnderTheBox = field->GetTextCtrl()->GetValue();
                      TakeFocusFrom(field->GetTextCtrl());
                  }));
    EXPECT_TRUE(message.StartsWith("This file format is opened read-only")) << message;
    EXPECT_EQ(shownUnderTheBox.utf8_string(), "5.2");
    EXPECT_FLOAT_EQ(Model::GetInstance()->GetPermittivity(), 5.2f);
    EXPECT_EQ(field->GetTextCtrl()->GetValue().utf8_string(), "5.2");
    EXPECT_EQ(StoredSettings(wall), "9.0 made by make_zscan.py\n");
    // A later focus loss hands over nothing: the field holds no edit.
    TakeFocusFrom(field->GetTextCtrl());
    EXPECT_FLOAT_EQ(Model::GetInstance()->GetPermittivity(), 5.2f);
}

// Save As of a format whose settings cannot be stored copies the scan as it
// is, and both boxes say that the changes stay out of the copy.
TEST_F(MainFrameTest, SaveAsOfAReadOnlyFormatSaysTheCopyHoldsNoChanges) {
    const std::filesystem::path old = folder_.Path("old.zscan");
    const std::filesystem::path copy = folder_.Path("copy.zscan");
    MakeScan(old, "--kind 8x8 --sample-distance 20 --version 1.0.0.0 --permittivity 5.2");
    wxString opening, saved, caption;
    wxTEST_DIALOG(Load(old), CaptureMessage(&opening));
    EXPECT_EQ(opening, "This file format is opened read-only: settings will not be saved within this file, "
                       "nor within a copy saved with \"Save Scan File As...\".");
    Model::GetInstance()->SetPermittivity(9.25f);
    Answer(copy);
    bool result = false;
    wxTEST_DIALOG(result = frame_->SaveScanAs(), CaptureMessage(&saved, &caption));
    EXPECT_TRUE(result);
    EXPECT_EQ(saved, "The scan was saved as it was opened, without your changes: settings are not saved "
                     "within this file.");
    EXPECT_EQ(caption, "Save as");
    EXPECT_EQ(ReadBytes(copy), ReadBytes(old));
    EXPECT_EQ(CurrentFile(), wxString(copy.string()));
}

// Save As of a raw file converts it into the current format and stores in the
// new file what was changed on the raw scan, without a box.
TEST_F(MainFrameTest, SaveAsOfARawFileStoresTheChangesInTheConvertedFile) {
    const std::filesystem::path raw = folder_.Path("raw.zm");
    const std::filesystem::path target = folder_.Path("converted.zscan");
    MakeRaw(raw);
    wxString opening;
    wxTEST_DIALOG(Load(raw), CaptureMessage(&opening));
    EXPECT_TRUE(opening.Contains("To keep your changes, save the scan")) << opening;
    Model::GetInstance()->SetPermittivity(9.25f);
    Model::GetInstance()->SetComment("typed on the raw scan");
    Answer(target);
    DialogRecorder dialogs;
    EXPECT_TRUE(frame_->SaveScanAs());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(CurrentFile(), wxString(target.string()));
    EXPECT_FLOAT_EQ(Model::GetInstance()->GetPermittivity(), 9.25f);
    EXPECT_EQ(StoredSettings(target), "9.25 typed on the raw scan\n");
    // The conversion's previews stay.
    const std::filesystem::path converted = folder_.Path("plain.zscan");
    ASSERT_TRUE(ConvertRawScanFileTo(wxString(raw.string()), wxString(converted.string()), false));
    EXPECT_EQ(StoredPreviews(target), StoredPreviews(converted));
}

TEST_F(MainFrameTest, NewerFileVersionNamesBothVersions) {
    Load(scan_);
    const wxString title = frame_->GetTitle();
    // The generator's own writer puts a version this program does not know.
    const std::filesystem::path newer = folder_.Path("newer.zscan");
    std::filesystem::copy_file(scan_, newer);
    const std::string patch =
        std::string(KD_PYTHON) + " -c \"import sys; sys.path.insert(0, '" + KdTest::SourcePath("tools") +
        "'); import h5py, make_zscan; f = h5py.File(sys.argv[1], 'r+'); "
        "del f.attrs['Version']; make_zscan.string_attribute(f, 'Version', '99.0.0.0'); "
        "f.close(); print(make_zscan.LATEST)\" " +
        Quoted(newer);
    std::string latest = Output(patch);
    ASSERT_FALSE(latest.empty());
    latest.pop_back();
    wxString message;
    wxTEST_DIALOG(frame_->LoadScan(wxFileName(newer.string()), false), CaptureMessage(&message));
    EXPECT_EQ(message.utf8_string(),
              "Unsupported KD 700 zscan file.\nFile version: 99.0.0.0, highest supported "
              "version: " +
                  latest + ".\nPlease update your Pravik KD 700 application.");
    EXPECT_EQ(frame_->GetTitle(), title);
    EXPECT_EQ(CurrentFile(), wxString(scan_.string()));
}

TEST_F(MainFrameTest, VanishedRecentFileLeavesTheMenuSilently) {
    const std::filesystem::path gone = folder_.Path("gone.zscan");
    GetConfig().WriteConfigString("file1", gone.string());
    GetConfig().WriteConfigString("file2", scan_.string());
    DestroyFrame();
    MakeFrame();
    ASSERT_NE(frame_->GetMenuBar()->FindItem(wxID_FILE2), nullptr);
    DialogRecorder dialogs;
    Command(wxID_FILE1);
    PumpFor(0.2);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(frame_->GetNotebook()->GetPageCount(), 1u) << "something was opened";
    EXPECT_EQ(frame_->GetMenuBar()->FindItem(wxID_FILE2), nullptr);
    const wxMenuItem* first = frame_->GetMenuBar()->FindItem(wxID_FILE1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetItemLabelText().Contains("wall.zscan")) << first->GetItemLabelText();
    wxString stored;
    ASSERT_TRUE(GetConfig().ReadConfigString("file1", stored));
    EXPECT_EQ(stored, wxString(scan_.string()));
}

TEST_F(MainFrameTest, OpenListsAndStoresOnlyAFileThatOpened) {
    for (int i = 1; i <= 9; ++i)
        GetConfig().WriteConfigString(wxString::Format("file%d", i), wxString());
    DestroyFrame();
    MakeFrame();
    const auto stored = [] {
        wxString path;
        GetConfig().ReadConfigString("file1", path);
        return path;
    };
    folder_.Write("broken.zscan", "not a scan file at all");
    wxString message;
    wxTEST_DIALOG(frame_->OpenScanFile(wxFileName(folder_.Path("broken.zscan").string())),
                  CaptureMessage(&message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(frame_->GetMenuBar()->FindItem(wxID_FILE1), nullptr) << "a failed open was listed";
    EXPECT_EQ(stored(), wxString());

    frame_->OpenScanFile(wxFileName(scan_.string()));
    const wxMenuItem* first = frame_->GetMenuBar()->FindItem(wxID_FILE1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetItemLabelText().Contains("wall.zscan")) << first->GetItemLabelText();
    EXPECT_EQ(stored(), wxString(scan_.string())) << "not stored with the open";
    EXPECT_EQ(frame_->GetMenuBar()->FindItem(wxID_FILE2), nullptr);
}

TEST_F(MainFrameTest, RevertBringsBackTheStoredSettings) {
    Load(scan_);
    ModelBase* model = Model::GetInstance();
    const std::string comment = model->GetComment();
    ASSERT_EQ(comment, "made by make_zscan.py");
    model->SetComment("changed by hand");
    Command(MainFrame::ID_REVERT);
    EXPECT_EQ(model->GetComment(), comment);
}

TEST_F(MainFrameTest, CrashReportZipHoldsTheCurrentScan) {
    Load(scan_);
    // The report's own folder goes with it; the copy beside it stays.
    const KdTest::ScopedEnvironment temp("TMPDIR", folder_.Path("reports").c_str());
    std::filesystem::create_directories(folder_.Path("reports"));
    wxString copy;
    {
        DebugReport report;
        report.AddFile(frame_->GetOpenScanFile().GetFullPath(), "current scan");
        const wxLogNull quiet;
        ASSERT_TRUE(report.Process());
        copy = report.GetCopyPath();
    }
    const std::filesystem::path zip(copy.utf8_string());
    ASSERT_TRUE(std::filesystem::exists(zip)) << zip;
    EXPECT_EQ(zip.parent_path(), folder_.Path("reports"));
    // Nothing else is left of the report.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(zip.parent_path()), {}), 1);
    EXPECT_EQ(std::filesystem::status(zip).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string listing = Output("unzip -l " + Quoted(zip));
    EXPECT_NE(listing.find(" wall.zscan\n"), std::string::npos) << listing;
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

// A scan whose save fails on the way to the next scan (its stick was pulled
// out): one box, over no busy message, says why and asks. Staying keeps the
// scan with its change; going on opens the next scan without it.
TEST_F(MainFrameTest, AFailedSaveBeforeTheNextScanLetsTheUserStayOrGoOn) {
    const std::filesystem::path next = folder_.Path("next.zscan");
    MakeScan(next, "--kind 8x8 --sample-distance 20");
    struct Case {
        int answer;
        bool opened;
    };
    for (const Case& c : {Case{wxID_YES, false}, Case{wxID_NO, true}, Case{wxID_CANCEL, false}}) {
        SCOPED_TRACE(c.answer);
        // The scan the case before stayed on is not saved over the new file
        // made in its place.
        if (const auto held = Model::GetInstance()->GetCurrentScan())
            held->settingsWritable = false;
        MakeScan(scan_, "--kind 8x8 --sample-distance 20");
        Load(scan_);
        // The project page's own save comes first: the change is made after
        // it, so that leaving the scan has something left to save.
        frame_->SelectPage(0);
        Model::GetInstance()->SetPermittivity(9.25f);
        const wxString title = frame_->GetTitle();
        std::filesystem::remove(scan_);
        wxString message;
        bool busyUnder = true;
        bool loaded = !c.opened;
        wxTEST_DIALOG(loaded = frame_->LoadScan(wxFileName(next.string()), false),
                      AnswerMessage(c.answer, &message, &busyUnder));
        EXPECT_EQ(loaded, c.opened);
        EXPECT_TRUE(message.StartsWith("The settings could not be saved in \"" + scan_.string() + "\".\n\n"))
            << message;
        EXPECT_TRUE(message.EndsWith("\n\nStay on this scan to save your changes elsewhere with \"Save Scan "
                                     "File As...\", or open the next scan without them?"))
            << message;
        EXPECT_FALSE(busyUnder) << "a busy message covered the box";
        EXPECT_EQ(CurrentFile(), wxString((c.opened ? next : scan_).string()));
        EXPECT_EQ(frame_->GetOpenScanFile().GetFullPath(), wxString((c.opened ? next : scan_).string()));
        EXPECT_EQ(frame_->GetNotebook()->GetSelection(), 1);
        if (c.opened) {
            EXPECT_NE(Model::GetInstance()->GetPermittivity(), 9.25f);
        } else {
            EXPECT_FLOAT_EQ(Model::GetInstance()->GetPermittivity(), 9.25f) << "the change was not kept";
            EXPECT_EQ(frame_->GetTitle(), title);
        }
    }
}

// The same at shut-down: staying keeps the window, and Save As then stores
// the change elsewhere; going on closes it.
TEST_F(MainFrameTest, AFailedSaveAtShutDownLetsTheUserStayOrClose) {
    const std::filesystem::path elsewhere = folder_.Path("elsewhere.zscan");
    Load(scan_);
    Model::GetInstance()->SetPermittivity(9.25f);
    const std::string kept = ReadBytes(scan_);
    const std::filesystem::path moved = folder_.Path("moved.zscan");
    std::filesystem::rename(scan_, moved);
    wxString message;
    bool busyUnder = true;
    bool destroyed = true;
    wxTEST_DIALOG(destroyed = frame_->Destroy(), AnswerMessage(wxID_YES, &message, &busyUnder));
    EXPECT_FALSE(destroyed);
    EXPECT_FALSE(busyUnder);
    EXPECT_TRUE(message.EndsWith("\n\nStay in the program to save your changes elsewhere with \"Save Scan "
                                 "File As...\", or close it without them?"))
        << message;
    PumpFor(0.2);
    ASSERT_TRUE(frame_->IsShown());
    // The file is back for Save As to copy, as a stick put in again.
    std::filesystem::rename(moved, scan_);
    Answer(elsewhere);
    EXPECT_TRUE(frame_->SaveScanAs());
    EXPECT_EQ(StoredSettings(elsewhere), "9.25 made by make_zscan.py\n");
    EXPECT_EQ(ReadBytes(scan_), kept);

    Model::GetInstance()->SetPermittivity(4.5f);
    std::filesystem::remove(elsewhere);
    wxTEST_DIALOG(destroyed = frame_->Destroy(), AnswerMessage(wxID_NO, &message, &busyUnder));
    EXPECT_TRUE(destroyed);
    frame_ = nullptr;
    PumpFor(0.2);
    EXPECT_FALSE(std::filesystem::exists(elsewhere));
}

// Answers the question about another writer's save and keeps its style and
// help button's label.
class InspectChangedBox : public wxExpectModalBase<wxMessageDialog> {
public:
    InspectChangedBox(int answer, long* style, wxString* helpLabel)
        : answer_(answer), style_(style), helpLabel_(helpLabel) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        *style_ = dialog->GetMessageDialogStyle();
        *helpLabel_ = dialog->GetHelpLabel();
        return answer_;
    }

private:
    int answer_;
    long* style_;
    wxString* helpLabel_;
};

// Another writer saved the scan since the window read it: Enter in the box
// is Save As, as Esc is, and on the way out the box also offers to stay.
TEST_F(MainFrameTest, TheChangedScanBoxDefaultsToSaveAsAndOffersToStayOnTheWayOut) {
    Load(scan_);
    Model::GetInstance()->SetPermittivity(9.25f);
    const std::string otherWriter = std::string(KD_PYTHON) +
                                    " -c \"import h5py, sys; f = h5py.File(sys.argv[1], 'r+'); "
                                    "f.attrs['Other'] = 'writer'\" " +
                                    Quoted(scan_);
    ASSERT_EQ(std::system(otherWriter.c_str()), 0);
    const std::string before = ReadBytes(scan_);
    // Save As is cancelled in its dialog.
    frame_->SetSavePathChooser([](const wxString&, const wxString&) { return wxString(); });
    long style = 0;
    wxString help;
    wxTEST_DIALOG(frame_->SaveScan(), InspectChangedBox(wxID_CANCEL, &style, &help));
    EXPECT_TRUE(style & wxCANCEL_DEFAULT) << "the default button is not Save As";
    EXPECT_FALSE(style & wxHELP) << "staying offered where nothing is left";
    bool destroyed = true;
    wxTEST_DIALOG(destroyed = frame_->Destroy(), InspectChangedBox(wxID_HELP, &style, &help));
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(style & wxCANCEL_DEFAULT);
    EXPECT_TRUE(style & wxHELP);
    EXPECT_TRUE(help.Contains("Stay")) << help;
    PumpFor(0.2);
    ASSERT_TRUE(frame_->IsShown());
    EXPECT_FLOAT_EQ(Model::GetInstance()->GetPermittivity(), 9.25f);
    EXPECT_EQ(ReadBytes(scan_), before) << "the other writer's save was overwritten";
}

// The window manager's close reaches the window between the paints of long
// work: it is dropped, with no save and no box under the work's message.
TEST_F(MainFrameTest, AClosingAskedForDuringLongWorkIsDropped) {
    Load(scan_);
    Model::GetInstance()->SetPermittivity(9.25f);
    std::filesystem::remove(scan_);
    {
        const BusyMessage busy("long work", frame_);
        const DialogRecorder boxes;
        EXPECT_FALSE(frame_->Destroy());
        EXPECT_TRUE(boxes.shown.empty());
    }
    PumpFor(0.2);
    EXPECT_TRUE(frame_->IsShown());
    EXPECT_FLOAT_EQ(Model::GetInstance()->GetPermittivity(), 9.25f);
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

// Start-up's choice of language over a locale folder made here with msgfmt:
// the box shows when a stored language or every fallback lacks its
// catalogue, and the language folder follows the language that loaded.
TEST(MainFrameStart, LanguageFallsBackToTheCataloguesThere) {
    struct Case {
        const char* name;
        const char* stored;
        bool englishCatalogue;
        bool box;
        const char* folderEnd;
    };
    const Case cases[] = {
        {"stored French, no French catalogue", "fr_FR", true, true, "/en_GB"},
        {"system German, no German catalogue", "", true, false, "/en_GB"},
        {"no catalogue at all", "", false, true, nullptr},
    };
    const KdTest::ScopedEnvironment all("LC_ALL", nullptr);
    const KdTest::ScopedEnvironment messages("LC_MESSAGES", nullptr);
    const KdTest::ScopedEnvironment lang("LANG", "de_DE.UTF-8");
    for (const Case& c : cases) {
        TempFolder folder;
        const std::filesystem::path locale = folder.Path("locale");
        std::filesystem::create_directories(locale);
        if (c.englishCatalogue) {
            std::filesystem::create_directories(locale / "en_GB");
            folder.Write("en_GB.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                     "msgid \"Analysis\"\nmsgstr \"Analysis\"\n");
            const std::string make = "msgfmt -o " + Quoted(locale / "en_GB" / "KD700PCSW.mo") + " " +
                                     Quoted(folder.Path("en_GB.po"));
            ASSERT_EQ(std::system(make.c_str()), 0);
        }
        GetConfig().WriteConfigString("Language", c.stored);
        DialogRecorder dialogs;
        wxGetApp().LoadTranslations(wxString(locale.string()));
        const std::vector<wxString> box = {
            "Translation file has not been found. Default wording will be used."};
        EXPECT_EQ(dialogs.shown, c.box ? box : std::vector<wxString>()) << c.name;
        if (c.folderEnd)
            EXPECT_TRUE(wxGetApp().GetLanguageDir().EndsWith(c.folderEnd))
                << c.name << ": " << wxGetApp().GetLanguageDir();
        else
            EXPECT_EQ(wxGetApp().GetLanguage(), wxLANGUAGE_DEFAULT) << c.name;
    }
    GetConfig().WriteConfigString("Language", "");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);
    return RUN_ALL_TESTS();
}
