// The transfer panel in a shown frame on the test display, over the one
// device watcher with drives the tests list and folders they make.

#include "pc/transfer/TransferPanel.h"
#include "pc/transfer/TransferProjectInfo.h"

#include "base/device/SystemEventManager.h"
#include "base/project/LocalProjectContainer.h"
#include "base/project/Project.h"
#include "base/project/Scan.h"
#include "common/AppModules.h"
#include "pc/shell/AppConfig.h"
#include "pc/transfer/FileDropTarget.h"
#include "pc/transfer/ListSelection.h"
#include "pc/transfer/ProjectInfoEditor.h"
#include "pc/transfer/ProjectListCtrl.h"
#include "pc/wx/FileDialog.h"
#include "pc/wx/OverwriteMsg.h"
#include "tests/pc/wx/GuiEnvironment.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/fileconf.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/imaglist.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace {
namespace fs = std::filesystem;
using KdGuiTest::Pump;

// The pictures come from the resource archive beside the test, as start-up
// makes them readable in the program.
class ResourceHandlers : public ::testing::Environment {
public:
    // Both handlers pass to wxWidgets, which deletes them at its shutdown. The archive handler
    // reads files inside the resource archive and the PNG handler decodes them.
    void SetUp() override {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        wxImage::AddHandler(new wxPNGHandler);
    }
};
// Registered while static objects are set up, so SetUp runs before the first test. GoogleTest
// takes ownership and deletes the environment.
const auto* const resourceHandlers = ::testing::AddGlobalTestEnvironment(new ResourceHandlers);

// The drives the test says are mounted.
class ListedDrives : public DriveProbe {
public:
    // Keeps a reference to the test's list rather than a copy, so a drive added or cleared there
    // shows at the next listing without setting the probe again.
    explicit ListedDrives(std::vector<MountedDrive>& drives) : drives_(drives) {}
    std::vector<MountedDrive> ListDrives() override { return drives_; }

private:
    std::vector<MountedDrive>& drives_;
};

class NoBattery : public PowerProbe {
public:
    // Gives a status with default values, not an empty optional, so the watcher gets a reading.
    std::optional<PowerStatus> Read() override { return PowerStatus{}; }
};

// Answers every message box without showing it and keeps its text: OK, or
// for a question the answer the test sets. The overwrite questions are
// answered from a list (No when it is empty) and kept apart.
class MessageBoxes : public wxModalDialogHook {
public:
    // While registered, the hook is called for each wxWidgets dialog about to be shown modally.
    // The destructor takes it out again, so the next test starts with its own hook and empty
    // lists.
    MessageBoxes() { Register(); }
    ~MessageBoxes() override { Unregister(); }
    std::vector<wxString> shown;
    int questionAnswer = wxID_YES;
    std::vector<wxString> overwriteQuestions;
    std::deque<int> overwriteAnswers;

protected:
    // Any result but wxID_NONE becomes the dialog's answer and keeps it from being shown. The text
    // must therefore be collected here, before the dialog is gone.
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            shown.push_back(box->GetMessage());
            // The style tells a question from a plain message: a box with Yes or No buttons gets
            // the test's answer and the others get OK.
            return (box->GetMessageDialogStyle() & wxYES_NO) ? questionAnswer : wxID_OK;
        }
        if (auto* overwrite = dynamic_cast<OverwriteMsg*>(dialog)) {
            wxString text;
            // The question's text is gathered from the labels among the dialog's children, joined
            // in the order in which they were added.
            for (wxWindow* child : overwrite->GetChildren())
                if (auto* label = dynamic_cast<wxStaticText*>(child))
                    text += label->GetLabel();
            overwriteQuestions.push_back(text);
            const int answer = overwriteAnswers.empty() ? wxNO : overwriteAnswers.front();
            if (!overwriteAnswers.empty())
                overwriteAnswers.pop_front();
            return answer;
        }
        // Other dialogs, such as the project information editor, are shown as usual and need input
        // from the test.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

wxString Text(const fs::path& path) { return wxString::FromUTF8(path.string()); }

void MakeScan(const fs::path& file) {
    // The path is quoted for the shell because test folders such as "stick one" contain a blank.
    // The script's output is dropped, and its exit code tells whether it worked.
    const std::string command = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") +
                                " scan '" + file.string() + "' --kind 8x8 --samples 20 --ascans 8 >/dev/null";
    // A failed ASSERT leaves just this helper. The test is marked as failed but goes on, so later
    // checks may then complain about the missing file.
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// A root with "Projects" and the named projects, each holding the scans
// given (file names).
void MakeProjects(const fs::path& root,
                  const std::vector<std::pair<wxString, std::vector<std::string>>>& projects) {
    // The container is loaded on an existing root. The projects are made by the container itself,
    // so their folders and information files are those the program would write.
    fs::create_directories(root);
    LocalProjectContainer container(Text(root));
    ASSERT_TRUE(container.Load(nullptr));
    for (const auto& [name, scans] : projects) {
        const auto project = container.CreateProject(name);
        ASSERT_TRUE(project);
        for (const std::string& scan : scans)
            MakeScan(fs::path(project->GetPath().utf8_string()) / scan);
    }
}

// Puts a real transfer panel into a frame, with the drives, the chosen folder and the answers to
// message boxes taken from members. A test changes those members, triggers the panel and then
// checks its lists, the files on disk and the recorded messages.
class Panel : public testing::Test {
protected:
    Panel() {
        // What the panel logs goes to the test's output, never into a dialog.
        if (!dynamic_cast<wxLogStderr*>(wxLog::GetActiveTarget()))
            delete wxLog::SetActiveTarget(new wxLogStderr);
        // The watcher is one object shared by the whole test program, so this test's probes go in
        // before its first check. The panel then starts from an empty drive list instead of the
        // machine's drives.
        SystemEventManager::GetInstance().SetProbes(std::make_unique<ListedDrives>(drives),
                                                    std::make_unique<NoBattery>());
        SystemEventManager::GetInstance().CheckDrives();
        frame->SetSize(wxSize(1400, 800));
        panel = new TransferPanel(frame.Get(), 11026);
        // Reads chosenFolder when the panel asks, so a test can set the folder just before the
        // action. An empty string stands for a cancelled choice.
        panel->SetFolderChooser([this](const wxString&, const wxString&, long) { return chosenFolder; });
        frame->Layout();
        panel->SelectDevice(wxEmptyString);
        Pump();
    }
    ~Panel() override {
        // The panel goes first, so it no longer reacts when the drives vanish. The check after
        // clearing them keeps this test's sticks out of the shared watcher for the next test.
        frame->DestroyChildren();
        drives.clear();
        SystemEventManager::GetInstance().CheckDrives();
    }

    // A removable drive's root, mounted from now on.
    fs::path Mount(const std::string& name, bool removable = true) {
        const fs::path root = folder.Path(name);
        fs::create_directories(root);
        // The last field is the label shown in brackets behind the path in the device choice. The
        // panel learns of the drive at the next Tick, not here.
        drives.push_back({root.string(), name, removable, removable ? "KD STICK" : ""});
        return root;
    }

    void SetArchive(const fs::path& path) {
        // The panel takes the path from the field, so the text has to be set first. When a path is
        // refused, a test can compare the field with the path still in use.
        Combo()->SetValue(Text(path));
        panel->SetArchivePath();
        Pump(50);
    }

    void Tick() {
        // Compares the drive list at once instead of waiting for the watcher, then lets the panel
        // handle the resulting events.
        SystemEventManager::GetInstance().CheckDrives();
        Pump();
    }

    // Looked up through the panel at every call, because a test may replace the panel and the
    // controls with it. A window of another type gives null.
    wxChoice* Choice() const {
        return dynamic_cast<wxChoice*>(panel->FindWindow(TransferPanel::kDeviceChoiceId));
    }
    wxComboBox* Combo() const {
        return dynamic_cast<wxComboBox*>(panel->FindWindow(TransferPanel::kArchiveComboId));
    }
    ProjectListCtrl* Projects(int id) const { return dynamic_cast<ProjectListCtrl*>(panel->FindWindow(id)); }
    ScanListCtrl* Scans(int id) const { return dynamic_cast<ScanListCtrl*>(panel->FindWindow(id)); }

    // Selects only the row showing text in the list.
    void Select(wxListCtrl* list, const wxString& text) {
        // Sets the state on all rows, so an earlier selection is cleared in the same pass. The
        // text compared is that of the first column.
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, list->GetItemText(row) == text ? wxLIST_STATE_SELECTED : 0,
                               wxLIST_STATE_SELECTED);
        Pump();
    }

    // Focuses the scan list and selects only the rows of the files.
    void SelectFiles(ScanListCtrl* list, const std::set<wxString>& files) {
        // Cut, paste and delete work on the list that has the focus. With an empty set of files
        // this helper moves the focus there and clears the selection.
        list->SetFocus();
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, files.count(list->GetItemText(row, 2)) ? wxLIST_STATE_SELECTED : 0,
                               wxLIST_STATE_SELECTED);
        Pump();
    }

    // Clicks a copy button once the update check has enabled it.
    void Press(int id) {
        wxWindow* button = panel->FindWindow(id);
        ASSERT_NE(button, nullptr);
        // The button's state otherwise changes at idle time. Without this the button could still
        // be disabled from before the selection, and a disabled button ignores the click.
        panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        ASSERT_TRUE(button->IsEnabled()) << id;
        KdGuiTest::ClickOn(*button);
        Pump(300);
    }

    // Takes the frame's rectangle from the X server's root window with ImageMagick's import, so
    // the picture shows what is really on the display. It stays in the build folder, where the
    // next run replaces it.
    std::string Screenshot(const std::string& name) {
        Pump(300);
        const wxRect rect = frame->GetScreenRect();
        const std::string path = KdTest::BuildPath("tests/pc/transfer/") + name + ".png";
        const std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                                    std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                                    std::to_string(rect.y) + " +repage '" + path + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    // Declared first and so destroyed last, after the frame and the other members that work with
    // its files.
    KdTest::TempFolder folder{"kd-transfer"};
    std::vector<MountedDrive> drives;
    KdGuiTest::TestFrame frame;
    TransferPanel* panel = nullptr;
    wxString chosenFolder;
    // Declared last, so the hook is taken out before the frame is destroyed.
    MessageBoxes messages;
};

TEST_F(Panel, APreparedStickAppearsByItselfAndGoesWhenUnmounted) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}});
    SetArchive(archive);
    EXPECT_FALSE(panel->IsDeviceShown());
    EXPECT_EQ(Choice()->GetStringSelection(), "-");

    const fs::path stick = Mount("stick one");
    Tick();
    EXPECT_FALSE(panel->IsDeviceShown()) << "not prepared yet";
    // The drive was already listed at the first check. What makes it a device now is the Projects
    // folder on it, so the same drive has to be looked at again.
    MakeProjects(stick, {{"Wall", {"A.zscan"}}, {"Floor", {}}});
    Tick();
    ASSERT_TRUE(panel->IsDeviceShown());
    EXPECT_EQ(Choice()->GetStringSelection(), Text(stick) + " (KD STICK)");
    EXPECT_EQ(Projects(TransferPanel::kDeviceProjectsId)->GetItemCount(), 2);
    EXPECT_EQ(Projects(TransferPanel::kArchiveProjectsId)->GetItemCount(), 1);
    Screenshot("device_shown");

    // Emptying the list is what pulling out the stick looks like to the watcher. The choice must
    // fall back to "-" and the project list must not keep rows of a drive that is gone.
    drives.clear();
    Tick();
    EXPECT_FALSE(panel->IsDeviceShown());
    EXPECT_EQ(Choice()->GetStringSelection(), "-");
    EXPECT_EQ(Projects(TransferPanel::kDeviceProjectsId)->GetItemCount(), 0);
}

TEST_F(Panel, PreparingANewDevice) {
    const fs::path stick = Mount("stick");
    fs::create_directories(stick / "sub");
    const auto prepare = [&](const fs::path& chosen) {
        chosenFolder = chosen.empty() ? wxString() : Text(chosen);
        // The last entry of the choice is the one that asks for a folder. Setting the selection
        // from code sends no event, so the handler is called directly.
        Choice()->SetSelection(static_cast<int>(Choice()->GetCount()) - 1);
        panel->OnDeviceChoice();
        Pump();
    };
    // The folder lies on a removable drive but is not the drive's root, so it is refused and no
    // Projects folder is made in it.
    prepare(stick / "sub");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Only removable devices can be prepared!");
    EXPECT_FALSE(fs::exists(stick / "sub" / "Projects"));

    // An empty path is a cancelled folder dialog. The choice goes back to "-" without a message,
    // which the unchanged count of one confirms further down.
    prepare({});
    EXPECT_EQ(Choice()->GetStringSelection(), "-");
    EXPECT_FALSE(panel->IsDeviceShown());

    prepare(stick);
    EXPECT_TRUE(fs::is_directory(stick / "Projects"));
    EXPECT_EQ(Choice()->GetStringSelection(), Text(stick) + " (KD STICK)");
    EXPECT_TRUE(panel->IsDeviceShown());
    EXPECT_EQ(messages.shown.size(), 1u);
    // The stick is the device now; the same folder as archive is refused.
    const fs::path archive = folder.Path("archive");
    fs::create_directories(archive);
    SetArchive(archive);
    // The added "." makes the text differ from the stick's path, so the refusal shows that folders
    // are compared and not just strings. The archive set before must stay in use and come back
    // into the field.
    SetArchive(stick / ".");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], "The archive path must be different from the current device!");
    EXPECT_EQ(panel->GetArchivePath(), Text(archive));
    EXPECT_EQ(Combo()->GetValue(), Text(archive));
}

TEST_F(Panel, ArchiveFoldersAreCheckedAndRemembered) {
    const fs::path archive = folder.Path("archive");
    const fs::path other = folder.Path("other");
    MakeProjects(archive, {{"Bridge", {}}});
    MakeProjects(other, {});
    SetArchive(archive);
    EXPECT_EQ(panel->GetArchivePath(), Text(archive));

    // A folder name with "Projects" inside it is refused as nested. The folder must not be
    // created, and the field returns to the last good path.
    SetArchive(folder.Path("MyProjectsOld"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "It's not allowed to create nested archive folders!");
    EXPECT_EQ(Combo()->GetValue(), Text(archive));
    EXPECT_FALSE(fs::exists(folder.Path("MyProjectsOld")));

    // Naming the Projects folder itself means the archive that holds it, so the path in use and
    // the one in the field lose that last part.
    SetArchive(other / "Projects");
    EXPECT_EQ(panel->GetArchivePath(), Text(other));
    EXPECT_EQ(Combo()->GetValue(), Text(other));
    // The refused folder is not remembered. The two accepted ones are listed with the newest
    // first.
    ASSERT_EQ(Combo()->GetCount(), 2u);
    EXPECT_EQ(Combo()->GetString(0), Text(other));

    chosenFolder = Text(archive);
    // Choosing a folder that is already in the list moves it to the top instead of adding it a
    // second time.
    wxCommandEvent browse(wxEVT_BUTTON, TransferPanel::kBrowseId);
    panel->GetEventHandler()->ProcessEvent(browse);
    EXPECT_EQ(panel->GetArchivePath(), Text(archive));
    EXPECT_EQ(Combo()->GetString(0), Text(archive));

    wxCommandEvent clear(wxEVT_MENU, TransferPanel::kClearRecentListId);
    panel->GetEventHandler()->ProcessEvent(clear);
    // The archive in use stays in the cleared list, so the field keeps an entry that matches its
    // text.
    ASSERT_EQ(Combo()->GetCount(), 1u);
    EXPECT_EQ(Combo()->GetString(0), Text(archive));
    EXPECT_EQ(Combo()->GetValue(), Text(archive));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(Panel, SettingsKeepLayoutAndFolders) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}, {"wall", {}}, {"Attic", {}}});
    const fs::path file = folder.Path("settings.conf");
    // The stored archive does not exist, so loading falls back to the default one and says so
    // once. The other keys have values that must come through loading and saving unchanged.
    std::ofstream(file) << "ArchivePath=" << folder.Path("gone").string() << "\n"
                        << "DefaultArchivePath=" << archive.string() << "\n"
                        << "MakeBackupOnScanOverwrite=1\nEmbedRawScanFile=1\nLargePreviews=0\n"
                        << "[ListDeviceScans]\nSortColumn=1\n";
    // Naming the local file and using that alone keeps the test away from the user's own settings.
    wxFileConfig store(wxEmptyString, wxEmptyString, Text(file), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    AppConfig config(store, nullptr);
    panel->LoadSettings(config);
    Pump();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Archive folder does not exist anymore.\nDefault archive folder used.");
    EXPECT_EQ(panel->GetArchivePath(), Text(archive));

    ProjectListCtrl* projects = Projects(TransferPanel::kArchiveProjectsId);
    ASSERT_EQ(projects->GetItemCount(), 3);
    EXPECT_EQ(projects->GetItemText(0), "Attic");
    // A border dragged below the limit snaps back to it in that list only.
    projects->SetColumnWidth(1, 40);
    // The end of a border drag is sent by hand after the width is set. The panel's handler is what
    // brings the 40 back up to the limit of 100.
    wxListEvent drag(wxEVT_LIST_COL_END_DRAG, projects->GetId());
    drag.SetEventObject(projects);
    drag.m_col = 1;
    projects->GetEventHandler()->ProcessEvent(drag);
    EXPECT_EQ(projects->GetColumnWidth(1), 100);
    // Two clicks on "Name": descending, then ascending again.
    for (int click = 0; click < 2; ++click) {
        wxListEvent event(wxEVT_LIST_COL_CLICK, projects->GetId());
        event.SetEventObject(projects);
        event.m_col = 0;
        projects->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(projects->GetItemText(0), click == 0 ? "wall" : "Attic");
    }
    // Row 2 is "wall" in the ascending order Attic, Bridge, wall.
    projects->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Pump();
    panel->SaveSettings(config);
    // Writes the store to disk, since the next configuration object reads the file and not this
    // object's memory.
    store.Flush();

    wxFileConfig saved(wxEmptyString, wxEmptyString, Text(file), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(saved.Read("ArchivePath", ""), Text(archive));
    EXPECT_EQ(saved.Read("SelectedArchiveProject", ""), "wall");
    // The width that snapped back is the one saved. Column 1 of the device's project list keeps
    // 170, which shows that the drag touched one list alone.
    EXPECT_EQ(saved.Read("ListArchiveProjects/columns/Normal-1", 0L), 100);
    EXPECT_EQ(saved.Read("ListArchiveProjects/columns/Normal-0", 0L), 200);
    EXPECT_EQ(saved.Read("ListDeviceProjects/columns/Normal-1", 0L), 170);
    EXPECT_EQ(saved.Read("ListArchiveScans/columns/Normal-1", 0L), 140);
    EXPECT_EQ(saved.Read("ListDeviceScans/SortColumn", 0L), 1);
    EXPECT_EQ(saved.Read("MakeBackupOnScanOverwrite", 0L), 1);
    EXPECT_EQ(saved.Read("EmbedRawScanFile", 0L), 1);
    // Read with a default of 1, so the check also fails when the key was not written at all.
    EXPECT_EQ(saved.Read("LargePreviews", 1L), 0);
    EXPECT_EQ(saved.Read("ArchiveList/Recent1", ""), Text(archive));

    // Loaded again, the selected project comes back.
    TransferPanel* second = new TransferPanel(frame.Get(), wxID_ANY);
    AppConfig again(saved, nullptr);
    second->LoadSettings(again);
    ProjectListCtrl* list =
        dynamic_cast<ProjectListCtrl*>(second->FindWindow(TransferPanel::kArchiveProjectsId));
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    ASSERT_GE(row, 0) << list->GetItemCount() << " rows, archive " << second->GetArchivePath();
    EXPECT_EQ(list->GetItemText(row), "wall");
    // The saved archive exists now, so loading again adds no message to the one from the first
    // load.
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Real input through the X server, which gives the keys to the window under
// the pointer.
void Xdo(const std::string& actions) {
    // Starts xdotool and waits for it to end. The events it made are handled in the Pump that
    // follows, so callers can check the result directly.
    ASSERT_EQ(std::system(("xdotool " + actions).c_str()), 0) << actions;
    Pump(300);
}

TEST_F(Panel, AClickOnNameAndHomeSelectTheFirstRowOfTheOrderShown) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}, {"wall", {}}, {"Attic", {}}});
    SetArchive(archive);
    ProjectListCtrl* projects = Projects(TransferPanel::kArchiveProjectsId);
    ASSERT_EQ(projects->GetItemCount(), 3);
    ASSERT_EQ(projects->GetItemText(0), "Attic");
    const wxRect list = projects->GetScreenRect();
    // The header row is at the list's top; "Name" is its first column.
    const std::string header = std::to_string(list.x + 40) + " " + std::to_string(list.y + 10);
    // A point low in the list: the pointer lies over the list, which gives it the key, but away
    // from the header that was just clicked.
    const std::string inside = std::to_string(list.x + 40) + " " + std::to_string(list.y + list.height - 20);
    const fs::path file = folder.Path("settings.conf");
    // Descending after one click, ascending again after the second.
    for (const char* first : {"wall", "Attic"}) {
        Xdo("mousemove --sync " + header + " click 1");
        ASSERT_EQ(projects->GetItemText(0), first);
        // Selecting row 1 first makes sure that Home has to move the selection, so a first row
        // that was already selected cannot pass the test.
        projects->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        projects->SetFocus();
        Xdo("mousemove --sync " + inside + " key Home");
        {
            // The inner scope ends the store before the file is read again, and a wxFileConfig
            // writes its changes when it is destroyed.
            wxFileConfig store(wxEmptyString, wxEmptyString, Text(file), wxEmptyString,
                               wxCONFIG_USE_LOCAL_FILE);
            AppConfig config(store, nullptr);
            panel->SaveSettings(config);
        }
        wxFileConfig saved(wxEmptyString, wxEmptyString, Text(file), wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
        // The saved name follows the order on screen: "wall" after the first click and "Attic"
        // after the second.
        EXPECT_EQ(saved.Read("SelectedArchiveProject", ""), first);
        EXPECT_EQ(projects->GetSelectedItemCount(), 1);
    }
}

// The cross is for files that do not open: a scan without a preview, of the
// newest version as of the oldest, shows the plain scan picture.
TEST_F(Panel, LargePreviewsShowTheCrossOnlyForFilesThatDoNotOpen) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {"A.zscan"}}});
    const fs::path bridge = archive / "Projects" / "PRJ_Bridge";
    // MakeScan has no version option, so the file of the oldest version is made by calling the
    // script directly.
    const std::string oldest = std::string(KD_PYTHON) + " " + KdTest::SourcePath("tools/make_zscan.py") +
                               " scan '" + (bridge / "C.zscan").string() +
                               "' --kind 4x4 --samples 20 --ascans 8 --version 1.0.0.0 >/dev/null";
    ASSERT_EQ(std::system(oldest.c_str()), 0);
    {
        // Plain text under a scan's file name cannot be opened as one. The scope closes the file,
        // so the text is on disk before the panel reads the folder.
        std::ofstream damaged(bridge / "B.zscan");
        damaged << "not a scan";
    }
    SetArchive(archive);
    ProjectListCtrl* projects = Projects(TransferPanel::kArchiveProjectsId);
    ASSERT_EQ(projects->GetItemCount(), 1) << panel->GetArchivePath();
    projects->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Pump();
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    ASSERT_EQ(scans->GetItemCount(), 3);
    panel->SetLargePreviews(true);
    EXPECT_TRUE(panel->HasLargePreviews());
    Screenshot("large_previews");

    // The list's normal-size images are the ones used for large previews.
    wxImageList* normal = scans->GetImageList(wxIMAGE_LIST_NORMAL);
    ASSERT_NE(normal, nullptr);
    // Scaled up from the archive's picture: the mean difference of the
    // channels over the picture.
    const auto difference = [&](const wxImage& shown, const char* picture) {
        const wxImage resource = wxImage(KdTest::SourcePath("resources/") + picture, wxBITMAP_TYPE_PNG)
                                     .Scale(96, 96, wxIMAGE_QUALITY_HIGH);
        EXPECT_EQ(shown.GetSize(), wxSize(96, 96));
        // A missing picture or a wrong size counts as 255, the largest possible mean difference,
        // so the check for a close match fails without reading past either image.
        if (!resource.IsOk() || shown.GetSize() != resource.GetSize())
            return 255.0;
        double sum = 0;
        // Goes over 96 * 96 pixels of three bytes, 27648 values in all, and the sum is divided by
        // the same number.
        for (int i = 0; i < 96 * 96 * 3; ++i)
            sum += std::abs(int(shown.GetData()[i]) - int(resource.GetData()[i]));
        return sum / (96 * 96 * 3);
    };
    const struct {
        const char* file;
        const char* picture;
    } cases[] = {{"A.zscan", TransferPanel::ScanPicture},
                 {"B.zscan", TransferPanel::InvalidPreviewPicture},
                 {"C.zscan", TransferPanel::ScanPicture}};
    for (const auto& c : cases) {
        // The row is looked up by file name, since the check should not depend on how the list is
        // sorted.
        long found = -1;
        for (long r = 0; r < scans->GetItemCount(); ++r)
            if (scans->GetItem(r) && scans->GetItem(r)->GetFileName() == c.file)
                found = r;
        ASSERT_NE(found, -1) << c.file;
        wxListItem item;
        item.SetId(found);
        item.SetMask(wxLIST_MASK_IMAGE);
        // The base class is named because the list's own GetItem, which returns the scan, hides
        // the one that fills a wxListItem.
        ASSERT_TRUE(scans->wxListCtrl::GetItem(item)) << c.file;
        const wxImage shown = normal->GetBitmap(item.GetImage()).ConvertToImage();
        // This compares pointers, not texts. It works because the table above holds the same
        // constants.
        const char* other = c.picture == TransferPanel::ScanPicture ? TransferPanel::InvalidPreviewPicture
                                                                    : TransferPanel::ScanPicture;
        // The preview must be close to its own picture and clearly away from the other. The gap
        // between 3 and 6 leaves room for small differences from scaling without letting the two
        // be mixed up.
        EXPECT_LT(difference(shown, c.picture), 3.0) << c.file;
        EXPECT_GT(difference(shown, other), 6.0) << c.file;
    }

    panel->SetLargePreviews(false);
    EXPECT_FALSE(panel->HasLargePreviews());
}

// The archive watcher runs only while its module is made available and
// enabled; each test that needs it gets it for its own run.
class ArchiveWatcherOn {
public:
    // Made available first and enabled second; the destructor undoes this in reverse order. As an
    // object in the test's scope it also switches the module off when an ASSERT ends the test
    // early.
    ArchiveWatcherOn() {
        modules.SetAvailable(App::ModuleId::KD700_FILESYSTEM_OBSERVER, true);
        modules.SetEnabled(App::ModuleId::KD700_FILESYSTEM_OBSERVER, true);
    }
    ~ArchiveWatcherOn() {
        modules.SetEnabled(App::ModuleId::KD700_FILESYSTEM_OBSERVER, false);
        modules.SetAvailable(App::ModuleId::KD700_FILESYSTEM_OBSERVER, false);
    }
    // A copy would switch the shared module off when it is destroyed, while the first object still
    // needs it, so copying is forbidden.
    ArchiveWatcherOn(const ArchiveWatcherOn&) = delete;
    ArchiveWatcherOn& operator=(const ArchiveWatcherOn&) = delete;

private:
    App::Modules& modules = App::Modules::GetInstance();
};

TEST_F(Panel, WithTheObserverAFileAddedToAProjectRefreshesItsScansAndCount) {
    // Comes before SetArchive, so the module is already on when the panel loads the archive.
    ArchiveWatcherOn watcher;
    wxString changed;
    frame->Bind(KD_EVT_ARCHIVE_CHANGED, [&](wxCommandEvent& event) {
        changed = event.GetString();
        // The event carries a folder while the panel expects a file. The name "x" is a filler that
        // makes the folder the directory part of the file name.
        panel->RefreshArchiveForFile(wxFileName(event.GetString(), "x"));
    });
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {"A.zscan"}}});
    SetArchive(archive);
    ProjectListCtrl* projects = Projects(TransferPanel::kArchiveProjectsId);
    projects->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Pump();
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    ASSERT_EQ(scans->GetItemCount(), 1);
    ASSERT_EQ(projects->GetItemText(0, 5), "1");
    // The refresh fills the scan list again, so one row is selected here to see whether the
    // selection outlives that.
    scans->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    const fs::path project = fs::path(projects->GetItem(0)->GetPath().utf8_string());
    MakeScan(project / "B.zscan");
    // The change arrives by events from outside the program, so the test waits in up to 40 short
    // steps and stops as soon as the second scan is listed.
    for (int wait = 0; wait < 40 && Scans(TransferPanel::kArchiveScansId)->GetItemCount() < 2; ++wait)
        Pump(100);
    // The event names the project's folder and not the file that was added to it.
    EXPECT_EQ(changed, Text(project));
    ASSERT_EQ(scans->GetItemCount(), 2);
    EXPECT_EQ(projects->GetItemText(0, 5), "2");
    const auto selected = SelectedItems(*scans);
    ASSERT_EQ(selected.size(), 1u) << "the user's selection is kept";
    EXPECT_EQ(selected.front()->GetFullPath(), Text(project / "A.zscan"));
}

TEST_F(Panel, WithTheObserverAFolderThatBecomesAProjectLaterIsListed) {
    ArchiveWatcherOn watcher;
    frame->Bind(KD_EVT_ARCHIVE_CHANGED, [&](wxCommandEvent& event) {
        panel->RefreshArchiveForFile(wxFileName(event.GetString(), "x"));
    });
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {"A.zscan"}}});
    SetArchive(archive);
    ProjectListCtrl* projects = Projects(TransferPanel::kArchiveProjectsId);
    ASSERT_EQ(projects->GetItemCount(), 1);

    // As a file manager copies a project: the folder first, then its files.
    const fs::path late = archive / "Projects" / "PRJ_Late";
    fs::create_directory(late);
    // Nothing should happen here, so there is no condition to wait for and the full time has to
    // pass before the check means anything.
    for (int wait = 0; wait < 10; ++wait)
        Pump(100);
    ASSERT_EQ(projects->GetItemCount(), 1) << "an empty folder is no project";
    // The information file is what turns the folder into a project. It is borrowed from the
    // existing project, since its content does not matter for the count.
    fs::copy_file(fs::path(projects->GetItem(0)->GetInfoFilePath().utf8_string()), late / "ProjectInfo.jpr");
    MakeScan(late / "L.zscan");
    for (int wait = 0; wait < 40 && projects->GetItemCount() < 2; ++wait)
        Pump(100);
    EXPECT_EQ(projects->GetItemCount(), 2);
}

std::string Bytes(const fs::path& file) {
    // Binary mode keeps the bytes as they are, so whole files can be compared. A file that cannot
    // be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Panel, TheProjectButtonCopiesAndAsksBeforeOverwriting) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}});
    SetArchive(archive);
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan", "B.zscan"}}, {"Floor", {}}});
    Tick();
    ASSERT_TRUE(panel->IsDeviceShown());
    // Nothing is selected: only the buttons for whole lists are enabled.
    panel->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // The buttons have consecutive ids. Offset 0 copies the selected device projects, 1 copies all
    // of them and 4, used in a later test, copies the selected device scans.
    EXPECT_FALSE(panel->FindWindow(TransferPanel::kFirstCopyButtonId)->IsEnabled());
    EXPECT_TRUE(panel->FindWindow(TransferPanel::kFirstCopyButtonId + 1)->IsEnabled());
    EXPECT_FALSE(panel->FindWindow(TransferPanel::kFirstCopyButtonId + 6)->IsEnabled());

    Select(Projects(TransferPanel::kDeviceProjectsId), "Wall");
    Press(TransferPanel::kFirstCopyButtonId);
    const fs::path copied = archive / "Projects" / "PRJ_Wall";
    EXPECT_EQ(Bytes(copied / "A.zscan"), Bytes(stick / "Projects" / "PRJ_Wall" / "A.zscan"));
    EXPECT_TRUE(fs::exists(copied / "B.zscan"));
    // The archive had no project of that name, so the copy must run without a question.
    EXPECT_TRUE(messages.overwriteQuestions.empty());
    ProjectListCtrl* archiveProjects = Projects(TransferPanel::kArchiveProjectsId);
    ASSERT_EQ(archiveProjects->GetItemCount(), 2);
    const long selected = archiveProjects->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    ASSERT_GE(selected, 0);
    // The copied project is selected on the target side, which shows the user where it went.
    EXPECT_EQ(archiveProjects->GetItemText(selected), "Wall");

    // No keeps the archive's scans; yes to all for the project overwrites
    // its scans without asking again.
    for (const fs::path& scan : {copied / "A.zscan", copied / "B.zscan"})
        std::ofstream(scan, std::ios::binary) << "changed";
    // With both archive files changed to a known text, their content tells whether the copy
    // replaced them. After this No the text must still be there.
    messages.overwriteAnswers = {wxNO};
    Press(TransferPanel::kFirstCopyButtonId);
    ASSERT_EQ(messages.overwriteQuestions.size(), 1u);
    EXPECT_TRUE(messages.overwriteQuestions[0].StartsWith("The project 'Wall' already exists in '"))
        << messages.overwriteQuestions[0];
    EXPECT_EQ(Bytes(copied / "A.zscan"), "changed");

    // This answer to the project question covers its two scans as well, so the total rises from
    // one question to two and not to four.
    messages.overwriteAnswers = {OverwriteMsg::kYesAll};
    Press(TransferPanel::kFirstCopyButtonId);
    EXPECT_EQ(messages.overwriteQuestions.size(), 2u);
    EXPECT_EQ(Bytes(copied / "A.zscan"), Bytes(stick / "Projects" / "PRJ_Wall" / "A.zscan"));
    EXPECT_EQ(Bytes(copied / "B.zscan"), Bytes(stick / "Projects" / "PRJ_Wall" / "B.zscan"));
    // The text behind the check is evaluated when the check fails, and then there is at least one
    // message to show.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0];
    Screenshot("project_copied");
}

TEST_F(Panel, AllProjectsAskFirstAndAProjectOfTheSameNameIsNumbered) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {}}});
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan"}}});
    // The device's project has another folder than the archive's.
    fs::rename(stick / "Projects" / "PRJ_Wall", stick / "Projects" / "PRJ_Wall_2");
    SetArchive(archive);
    Tick();
    messages.questionAnswer = wxID_NO;
    Press(TransferPanel::kFirstCopyButtonId + 1);
    // The question comes before any copying, so No leaves the archive with its one project.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Copy all projects from device to the archive?");
    EXPECT_EQ(Projects(TransferPanel::kArchiveProjectsId)->GetItemCount(), 1);

    messages.questionAnswer = wxID_YES;
    Press(TransferPanel::kFirstCopyButtonId + 1);
    EXPECT_EQ(messages.shown.size(), 2u);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    ASSERT_EQ(list->GetItemCount(), 2);
    std::set<wxString> names = {list->GetItemText(0), list->GetItemText(1)};
    // The folders differ, so nothing is overwritten and no overwrite question is due. Two projects
    // named Wall could not be told apart in the list, so the copy becomes "Wall (1)" but keeps its
    // folder name.
    EXPECT_EQ(names, (std::set<wxString>{"Wall", "Wall (1)"}));
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Wall_2" / "A.zscan"));
}

TEST_F(Panel, LowDiskSpaceIsAskedAboutAndNoStopsTheCopy) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}});
    SetArchive(archive);
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan"}}});
    Tick();
    // Reports 10 bytes free for any container, which is less than the scan needs, so the question
    // comes up however full the real disk is.
    panel->SetFreeSpaceQuery([](const ProjectContainer&) { return std::uint64_t{10}; });
    Select(Projects(TransferPanel::kDeviceProjectsId), "Wall");
    messages.questionAnswer = wxID_NO;
    Press(TransferPanel::kFirstCopyButtonId);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].StartsWith("The project to be copied seems to require more disk space ("));
    EXPECT_TRUE(messages.shown[0].Contains("than is available on the target (10 B)")) << messages.shown[0];
    // No must stop the copy before the target folder is made, so that no half project remains.
    EXPECT_FALSE(fs::exists(archive / "Projects" / "PRJ_Wall"));
}

// Stores the name in the scan file of the project below root.
void NameScan(const fs::path& root, const char* project, const char* baseName, const char* name) {
    // Works on the disk through a container of its own, beside the panel's. The tests select a
    // project after this, so the panel reads the scans with the stored names.
    LocalProjectContainer container(Text(root));
    ASSERT_TRUE(container.Load(nullptr));
    const auto found = container.FindProjectByName(project);
    // The scans must be loaded before one can be looked up by its base name, the file name without
    // its extension.
    ASSERT_TRUE(found && found->LoadScans(nullptr));
    ASSERT_TRUE(found->FindScanByBaseName(baseName)->WriteScanName(name));
}

TEST_F(Panel, ScansAreCopiedIntoTheSelectedProjectAndNumberedBesideTheirNamesakes) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {"A.zscan"}}});
    SetArchive(archive);
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"B.zscan", "C.zscan"}}});
    // The device's file B gets the display name A, which the archive's file A has too. The names
    // clash although the files do not.
    NameScan(stick, "Wall", "B", "A");
    NameScan(archive, "Bridge", "A", "A");
    Tick();
    Select(Projects(TransferPanel::kDeviceProjectsId), "Wall");
    Select(Scans(TransferPanel::kDeviceScansId), "A");
    // Without a target project the scan button says so once.
    Press(TransferPanel::kFirstCopyButtonId + 4);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "No target project selected");

    Select(Projects(TransferPanel::kArchiveProjectsId), "Bridge");
    // The scan is selected again before the second attempt, so the copy does not depend on whether
    // the refused one kept the selection.
    Select(Scans(TransferPanel::kDeviceScansId), "A");
    Press(TransferPanel::kFirstCopyButtonId + 4);
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    ASSERT_EQ(scans->GetItemCount(), 2);
    std::set<wxString> names = {scans->GetItemText(0), scans->GetItemText(1)};
    EXPECT_EQ(names, (std::set<wxString>{"A", "A (1)"}));
    // The file keeps its name B.zscan, as no file of that name was in the way. Just the name shown
    // in the list is numbered.
    const fs::path copy = archive / "Projects" / "PRJ_Bridge" / "B.zscan";
    ASSERT_TRUE(fs::exists(copy));
    // A fresh container reads the project from disk, so the check sees what was stored and not
    // what the panel holds in memory.
    LocalProjectContainer check(Text(archive));
    ASSERT_TRUE(check.Load(nullptr));
    const auto bridge = check.FindProjectByName("Bridge");
    ASSERT_TRUE(bridge && bridge->LoadScans(nullptr));
    EXPECT_EQ(bridge->FindScanByBaseName("B")->GetName(), "A (1)") << "the name is in the file";
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(Panel, DeletingTheLastRowSelectsTheNewLastRow) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"A", {}}, {"B", {}}, {"C", {}}});
    SetArchive(archive);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    // DeleteSelection acts on the list with the focus, so the project list needs it before the row
    // is selected.
    list->SetFocus();
    Select(list, "C");
    messages.questionAnswer = wxID_NO;
    panel->DeleteSelection();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Are you sure to delete the selected project (C)?");
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_C"));

    messages.questionAnswer = wxID_YES;
    panel->DeleteSelection();
    EXPECT_FALSE(fs::exists(archive / "Projects" / "PRJ_C"));
    ASSERT_EQ(list->GetItemCount(), 2);
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // C was row 2 of three. That row no longer exists, so the selection moves to the new last row,
    // 1, which is B.
    ASSERT_EQ(row, 1);
    EXPECT_EQ(list->GetItemText(row), "B");
}

TEST_F(Panel, AScanThatCannotBeDeletedIsNamedAndStays) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {"A.zscan", "B.zscan"}}});
    SetArchive(archive);
    ProjectListCtrl* projects = Projects(TransferPanel::kArchiveProjectsId);
    Select(projects, "Wall");
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    ASSERT_EQ(scans->GetItemCount(), 2);
    SelectFiles(scans, {"B.zscan"});
    const fs::path wall = fs::path(projects->GetItem(0)->GetPath().utf8_string());
    // Removing a file needs the right to write to its folder, so a folder that can just be read
    // and entered makes the deletion fail while the scans stay readable.
    fs::permissions(wall, fs::perms::owner_read | fs::perms::owner_exec);
    {
        const KdTest::UnprivilegedFiles unprivileged(folder.Path());
        panel->DeleteSelection();
    }
    // The rights come back before the checks, so the temporary folder can be removed even when one
    // of them ends the test.
    fs::permissions(wall, fs::perms::owner_all);
    // The first message is the question, answered Yes by default, and the second names the file
    // that could not be deleted.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1], "Failed to delete:\n\n" + Text(wall / "B.zscan"));
    EXPECT_TRUE(fs::exists(wall / "B.zscan"));
    EXPECT_EQ(scans->GetItemCount(), 2);
}

// Deleting the scan open on the analysis page: the question names it as the
// open scan; another scan's question stays as it was.
TEST_F(Panel, DeletingTheOpenScanNamesItAsTheOpenScan) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {"A.zscan", "B.zscan"}}});
    SetArchive(archive);
    ProjectListCtrl* projects = Projects(TransferPanel::kArchiveProjectsId);
    Select(projects, "Wall");
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    const fs::path wall = fs::path(projects->GetItem(0)->GetPath().utf8_string());
    // The panel asks this callback which scan is open, so the test can name B.zscan without an
    // analysis page.
    panel->SetOpenScanFile([&] { return wxFileName(Text(wall / "B.zscan")); });
    // With No both scans survive their question, so the two texts can be compared in one run.
    messages.questionAnswer = wxID_NO;
    SelectFiles(scans, {"A.zscan"});
    panel->DeleteSelection();
    SelectFiles(scans, {"B.zscan"});
    panel->DeleteSelection();
    ASSERT_EQ(messages.shown.size(), 2u);
    const wxString named = "\n\nB.zscan is the scan open on the analysis page.";
    EXPECT_TRUE(messages.shown[0].StartsWith("Delete the selected scan (")) << messages.shown[0];
    EXPECT_FALSE(messages.shown[0].Contains("open on the analysis page")) << messages.shown[0];
    EXPECT_TRUE(messages.shown[1].StartsWith("Delete the selected scan (")) << messages.shown[1];
    // The hint is added at the end, and the start of the question is the same for an open scan as
    // for any other.
    EXPECT_TRUE(messages.shown[1].EndsWith(named)) << messages.shown[1];
    EXPECT_TRUE(fs::exists(wall / "B.zscan"));
}

// Types text into the row's label editor and ends the edit with Enter.
void EditLabel(wxListCtrl* list, long row, const wxString& text) {
    wxTextCtrl* editor = list->EditLabel(row);
    ASSERT_NE(editor, nullptr);
    editor->SetValue(text);
    // The argument says whether the edit is cancelled; false accepts the text, so the panel gets
    // to check it and rename.
    list->EndEditLabel(false);
    Pump(300);
}

TEST_F(Panel, RenamingAProjectInTheList) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {}}, {"Pier", {}}});
    SetArchive(archive);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    // Rows are looked up by name each time, since a renamed project may move to another place in
    // the sorted list.
    const auto rowOf = [&](const wxString& name) { return list->FindItem(-1, name); };
    Select(list, "Wall");
    // The name differs from Pier in letter case alone and still counts as the same.
    EditLabel(list, rowOf("Wall"), "pIER");
    EXPECT_NE(rowOf("Wall"), -1) << "another project's name is refused";
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Wall"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Another project is already named 'pIER'.");
    // Emptied so that the check at the end speaks for the second rename alone.
    messages.shown.clear();

    // The blanks are trimmed before the name is stored, and the project's folder takes the new
    // name too.
    EditLabel(list, rowOf("Wall"), "  Bridge ");
    Pump(300);
    EXPECT_NE(rowOf("Bridge"), -1);
    EXPECT_EQ(rowOf("  Bridge "), -1);
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Bridge"));
    EXPECT_FALSE(fs::exists(archive / "Projects" / "PRJ_Wall"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Panel, TheInformationPaneClearsWhenTheSelectedProjectsFolderIsGone) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {}}, {"Pier", {}}});
    SetArchive(archive);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    TransferProjectInfo* info = nullptr;
    // The device side has controls of the same kinds, so the pane is looked for among the windows
    // that share the archive list's parent.
    for (wxWindow* child : list->GetParent()->GetChildren())
        if (auto* pane = dynamic_cast<TransferProjectInfo*>(child))
            info = pane;
    ASSERT_NE(info, nullptr);
    // The first case shows that a reload keeps the values of a project that is still there.
    // Without it, a pane that is cleared by every reload would pass the second case.
    const struct {
        const char* selected;
        bool removed;
        const char* shown;
    } cases[] = {{"Pier", false, "Pier"}, {"Wall", true, "-"}};
    for (const auto& c : cases) {
        Select(list, c.selected);
        // The pane must show the project before the folder goes, or the "-" afterwards would prove
        // nothing.
        ASSERT_EQ(info->GetValue(0), c.selected);
        if (c.removed)
            fs::remove_all(archive / "Projects" / ("PRJ_" + std::string(c.selected)));
        panel->ReloadArchive();
        Pump();
        EXPECT_EQ(info->GetValue(0), c.shown) << c.selected;
    }
}

TEST_F(Panel, AStickPresentAtTheStartIsChosenAsWhenPluggedInLater) {
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan"}}});
    Tick();
    // The fixture's panel was built before the stick was mounted, so it is replaced by one that
    // finds the drive already there. The member is set again so that the helpers look in the new
    // panel.
    frame->DestroyChildren();
    panel = new TransferPanel(frame.Get(), 11026);
    frame->Layout();
    // As the main window does once it has built the panel.
    panel->SelectDevice(wxEmptyString);
    Pump();
    EXPECT_EQ(Choice()->GetStringSelection(), Text(stick) + " (KD STICK)");
    ProjectListCtrl* projects = Projects(TransferPanel::kDeviceProjectsId);
    ASSERT_EQ(projects->GetItemCount(), 1);
    EXPECT_EQ(projects->GetItemText(0), "Wall");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Panel, RenamingAScanToTheNameOfAnotherScanOfItsProjectIsRefusedNamingIt) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {"A.zscan", "B.zscan"}}});
    NameScan(archive, "Wall", "A", "North");
    NameScan(archive, "Wall", "B", "South");
    SetArchive(archive);
    Select(Projects(TransferPanel::kArchiveProjectsId), "Wall");
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    const auto rowOf = [&](const wxString& name) { return scans->FindItem(-1, name); };
    ASSERT_EQ(scans->GetItemCount(), 2);
    Select(scans, "North");
    // Trimmed and without regard to case this equals South. The message quotes the trimmed text as
    // it was typed, and both scans keep their names.
    EditLabel(scans, rowOf("North"), " south ");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Another scan of this project is already named 'south'.");
    EXPECT_NE(rowOf("North"), -1);
    EXPECT_NE(rowOf("South"), -1);
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Wall" / "A.zscan"));
}

// A real click on the row's name, through the X server.
void ClickRow(wxListCtrl* list, long row, int button = 1) {
    wxRect rect;
    // Uses the rectangle of the row's label instead of a fixed position, so the click hits the
    // name whatever the row height or the icon's width.
    ASSERT_TRUE(list->GetItemRect(row, rect, wxLIST_RECT_LABEL)) << row;
    const wxPoint point = list->ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2));
    Xdo("mousemove --sync " + std::to_string(point.x) + " " + std::to_string(point.y) + " click " +
        std::to_string(button));
}

std::vector<wxString> SelectedTexts(const wxListCtrl* list) {
    // The texts come in row order, since the search goes on from the last row found until it
    // returns -1.
    std::vector<wxString> texts;
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        texts.push_back(list->GetItemText(row));
    return texts;
}

TEST_F(Panel, AClickSelectsOnlyTheClickedProjectAfterARestoredSelection) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"A", {"A1.zscan"}}, {"B", {"B1.zscan", "B2.zscan"}}, {"C", {}}});
    SetArchive(archive);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    const auto rowOf = [&](const wxString& name) { return list->FindItem(-1, name); };
    // As the settings bring it back at a start.
    list->SetItemState(rowOf("A"), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    Pump();
    // The three projects hold different numbers of scans, 2, 0 and 1, so the scan list also shows
    // which project the panel took as selected.
    const struct {
        const char* name;
        int scans;
    } clicks[] = {{"B", 2}, {"C", 0}, {"A", 1}};
    for (const auto& click : clicks) {
        // Away to the other page and back.
        panel->Hide();
        Pump();
        panel->Show();
        Pump();
        ClickRow(list, rowOf(click.name));
        // The click must replace the restored selection. If the list extended it instead, a second
        // name would appear here.
        EXPECT_EQ(SelectedTexts(list), std::vector<wxString>{click.name});
        EXPECT_EQ(scans->GetItemCount(), click.scans) << click.name;
    }
}

// Rows selected as a refill leaves them, with no current row: a right-click
// on a row outside the selection selects that row alone, one on a selected
// row keeps the selection, and the menu's commands act on that.
TEST_F(Panel, ARightClickSelectsThePointedRowOrKeepsTheSelectionHoldingIt) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"A", {}}, {"B", {}}, {"C", {}}});
    SetArchive(archive);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    const auto rowOf = [&](const wxString& name) { return list->FindItem(-1, name); };
    for (const char* name : {"A", "C"})
        list->SetItemState(rowOf(name), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Pump();
    const auto rightClick = [&](const char* name) {
        // A menu holds the pointer until Escape closes it; one more may
        // follow.
        wxTimer close;
        // The open menu runs an event loop of its own and holds up the code below, so Escape has
        // to come from a timer that was started before the click.
        close.Bind(wxEVT_TIMER, [](wxTimerEvent&) { EXPECT_EQ(std::system("xdotool key Escape"), 0); });
        // The timer repeats, which lets a second Escape follow while the events are pumped. It is
        // stopped afterwards so that none reaches the next click.
        close.Start(700);
        ClickRow(list, rowOf(name), 3);
        Pump(2000);
        close.Stop();
    };
    // The order matters: C belongs to the selection of A and C and keeps it, B lies outside and
    // replaces it, and A is then outside as well.
    rightClick("C");
    EXPECT_EQ(SelectedTexts(list), (std::vector<wxString>{"A", "C"}));
    rightClick("B");
    EXPECT_EQ(SelectedTexts(list), std::vector<wxString>{"B"});
    rightClick("A");
    EXPECT_EQ(SelectedTexts(list), std::vector<wxString>{"A"});
}

TEST_F(Panel, ADoubleClickOnADeviceScanSaysInTheStatusBarToCopyItToTheArchiveUntilAnArchiveScanOpens) {
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan"}}});
    Tick();
    Select(Projects(TransferPanel::kDeviceProjectsId), "Wall");
    ScanListCtrl* scans = Scans(TransferPanel::kDeviceScansId);
    ASSERT_EQ(scans->GetItemCount(), 1);
    // The hint is written to the frame's status bar, so the test adds one. The layout follows
    // before the row's position is measured, because the bar takes space from the panel.
    wxStatusBar* status = frame->CreateStatusBar();
    frame->Layout();
    Pump();
    wxRect rect;
    ASSERT_TRUE(scans->GetItemRect(0, rect, wxLIST_RECT_LABEL));
    const wxPoint point = scans->ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2));
    // Two real clicks 80 milliseconds apart at one place, close enough to count as a double click.
    Xdo("mousemove --sync " + std::to_string(point.x) + " " + std::to_string(point.y) +
        " click --repeat 2 --delay 80 1");
    Pump(500);
    EXPECT_EQ(status->GetStatusText(0),
              "Scans on the device are not opened directly: copy the scan to the archive to open it.");
    EXPECT_TRUE(messages.shown.empty());

    // An archive scan opened takes the hint away; a text written there since
    // stays.
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {"A.zscan"}}});
    SetArchive(archive);
    Select(Projects(TransferPanel::kArchiveProjectsId), "Bridge");
    SelectFiles(Scans(TransferPanel::kArchiveScansId), {"A.zscan"});
    std::vector<wxString> loaded;
    // Records the file instead of loading it, so the test can count how often a scan was opened.
    panel->SetScanLoader([&](wxFileName& file) { loaded.push_back(file.GetFullPath()); });
    const auto open = [&] {
        // The command opens the selected scan of the focused list, so the archive's scan list gets
        // the focus first.
        Scans(TransferPanel::kArchiveScansId)->SetFocus();
        Pump();
        wxCommandEvent event(wxEVT_MENU, wxID_OPEN);
        panel->ProcessWindowEvent(event);
        Pump();
    };
    open();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(status->GetStatusText(0), "");
    // A text from elsewhere replaces the hint's place. Opening a scan may remove the panel's own
    // hint but must leave this one.
    status->SetStatusText("Copied 1 scan");
    open();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(status->GetStatusText(0), "Copied 1 scan");
    // The bar is detached before it is destroyed, so the frame does not keep a pointer to it.
    frame->SetStatusBar(nullptr);
    status->Destroy();
}

TEST_F(Panel, F2AndASlowSecondClickEditLabelsInTheProjectListAndTheArchiveScanList) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {"A.zscan"}}, {"Pier", {}}});
    SetArchive(archive);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    const auto rowOf = [&](const wxString& name) { return list->FindItem(-1, name); };
    // A real click both selects the row and gives the list the keyboard focus, which F2 needs.
    ClickRow(list, rowOf("Wall"));
    Xdo("key F2");
    ASSERT_NE(list->GetEditControl(), nullptr) << "F2 on a project";
    // Selecting the old name first makes the typed text replace it.
    Xdo("key ctrl+a type --delay 20 Bridge");
    Xdo("key Return");
    Pump(300);
    EXPECT_NE(rowOf("Bridge"), -1);
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Bridge"));

    // A second click on the selected row, slower than a double click.
    ClickRow(list, rowOf("Pier"));
    // The pause exceeds the time for a double click, so the next click counts as a second single
    // one. The pause after that click lets the delayed label edit begin.
    Pump(800);
    ClickRow(list, rowOf("Pier"));
    Pump(800);
    ASSERT_NE(list->GetEditControl(), nullptr) << "a slow second click on a project";
    // Escape drops the edit, so Pier must still be listed under its name.
    Xdo("key Escape");
    EXPECT_NE(rowOf("Pier"), -1);

    // Selecting this project fills the scan list for the same two checks there.
    ClickRow(list, rowOf("Bridge"));
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    ASSERT_EQ(scans->GetItemCount(), 1);
    ClickRow(scans, 0);
    Pump(800);
    ClickRow(scans, 0);
    Pump(800);
    ASSERT_NE(scans->GetEditControl(), nullptr) << "a slow second click on a scan";
    Xdo("key Escape");
    Xdo("key F2");
    ASSERT_NE(scans->GetEditControl(), nullptr) << "F2 on a scan";
    Xdo("key ctrl+a type --delay 20 West");
    Xdo("key Return");
    Pump(300);
    // The new display name is shown at once, and without a refusal or an error message.
    EXPECT_EQ(scans->GetItemText(0), "West");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Panel, EnterInTheArchiveFieldLoadsTheTypedFolder) {
    const fs::path first = folder.Path("first");
    const fs::path second = folder.Path("second");
    MakeProjects(first, {{"Bridge", {}}});
    MakeProjects(second, {{"Wall", {}}, {"Pier", {}}});
    SetArchive(first);
    // The click puts the keyboard focus in the field, so Return arrives there. Setting the text
    // does not load the folder by itself.
    KdGuiTest::ClickOn(*Combo());
    Combo()->SetValue(Text(second));
    Xdo("key Return");
    EXPECT_EQ(panel->GetArchivePath(), Text(second));
    EXPECT_EQ(Projects(TransferPanel::kArchiveProjectsId)->GetItemCount(), 2);
}

TEST_F(Panel, ColumnsFitTheirTextsAndTheLastTakesTheRest) {
    const fs::path archive = folder.Path("archive");
    const std::string longName = "A project name much longer than its column was made for";
    MakeProjects(archive, {{wxString::FromUTF8(longName), {}}, {"Pier", {}}});
    SetArchive(archive);
    for (const bool compact : {false, true}) {
        // The compact view is tried in a panel half as wide, where space for the long name is
        // scarcer.
        panel->SetSize(compact ? wxSize(700, 700) : wxSize(1400, 700));
        ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
        list->SetCompact(compact);
        list->ApplyColumnWidths();
        Pump();
        const int name = list->GetColumnWidth(0);
        // The name column must grow beyond the measured text, as the cell also needs some margin
        // around it.
        EXPECT_GT(name, list->GetTextExtent(wxString::FromUTF8(longName)).x) << compact;
        int last = -1;
        int shown = 0;
        // Columns of width 0 are hidden and are skipped, so what remains is the index of the last
        // shown column and the sum of the shown widths.
        for (int column = 0; column < list->GetColumnCount(); ++column)
            if (list->GetColumnWidth(column) > 0) {
                last = column;
                shown += list->GetColumnWidth(column);
            }
        // The compact view shows columns 0 and 1, and the normal view goes up to column 5.
        EXPECT_EQ(last, compact ? 1 : 5);
        // A sum below the client width would leave an empty strip at the right, which the last
        // column has to fill.
        EXPECT_GE(shown, list->GetClientSize().x) << compact;
    }
}

// Sends a popup-menu command to the panel; a dialog it opens gets input once
// it is shown.
void Command(TransferPanel& panel, int id, const std::function<void(wxDialog&)>& input = {}) {
    wxTimer timer;
    // ProcessEvent does not return while the command's dialog is modal, so the input is given by a
    // timer that is started beforehand. It looks for an open editor among the top-level windows.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<ProjectInfoEditor*>(window); dialog && dialog->IsModal())
                input(*dialog);
    });
    // Without input no timer is started. Calling an empty std::function would throw.
    if (input)
        timer.StartOnce(300);
    wxCommandEvent event(wxEVT_MENU, id);
    panel.GetEventHandler()->ProcessEvent(event);
    Pump(300);
}

TEST_F(Panel, ANewProjectIsNamedInTheEditorAndCancelLeavesNothing) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {}}});
    SetArchive(archive);
    ProjectListCtrl* list = Projects(TransferPanel::kArchiveProjectsId);
    list->SetFocus();
    Select(list, "Wall");
    ASSERT_TRUE(panel->HasActiveList());
    Command(*panel, wxID_NEW, [](wxDialog& dialog) {
        dynamic_cast<wxTextCtrl*>(dialog.FindWindow(ProjectInfoEditor::kNameId))->SetValue(" Slab 4 ");
        KdGuiTest::ClickOn(*dialog.FindWindow(wxID_OK));
    });
    // The name is trimmed to "Slab 4", and the folder made from it has an underscore where the
    // name has a blank.
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Slab_4" / "ProjectInfo.jpr"));
    ASSERT_EQ(list->GetItemCount(), 2);
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    ASSERT_GE(row, 0);
    // The new project is selected, so the user can go on with it directly.
    EXPECT_EQ(list->GetItemText(row), "Slab 4");

    Command(*panel, wxID_NEW, [](wxDialog& dialog) { KdGuiTest::ClickOn(*dialog.FindWindow(wxID_CANCEL)); });
    // Counts the entries in the Projects folder: Wall and Slab 4 make 2, so the cancelled project
    // has left no folder behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(archive / "Projects"), fs::directory_iterator()), 2);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Panel, CutOnTheDeviceAndPasteIntoTheArchiveMoves) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}});
    SetArchive(archive);
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan", "B.zscan", "C.zscan"}}});
    Tick();
    const fs::path wall = stick / "Projects" / "PRJ_Wall";
    const fs::path bridge = archive / "Projects" / "PRJ_Bridge";
    Select(Projects(TransferPanel::kDeviceProjectsId), "Wall");
    Select(Projects(TransferPanel::kArchiveProjectsId), "Bridge");
    ScanListCtrl* deviceScans = Scans(TransferPanel::kDeviceScansId);
    ScanListCtrl* archiveScans = Scans(TransferPanel::kArchiveScansId);

    // A cut pasted into its own project changes nothing and keeps no mark.
    SelectFiles(deviceScans, {"A.zscan"});
    ASSERT_TRUE(panel->CanCut());
    panel->Cut();
    // The focus leaves the scan list and returns, as it does when a user looks elsewhere before
    // pasting. The cut must still be waiting.
    Projects(TransferPanel::kDeviceProjectsId)->SetFocus();
    deviceScans->SetFocus();
    Pump();
    ASSERT_TRUE(panel->CanPaste());
    panel->Paste();
    EXPECT_TRUE(fs::exists(wall / "A.zscan"));
    for (long row = 0; row < deviceScans->GetItemCount(); ++row)
        EXPECT_EQ(deviceScans->GetItemState(row, wxLIST_STATE_CUT), 0u);

    // Cut two, paste into the archive project: copied, the sources gone, the
    // clipboard empty.
    SelectFiles(deviceScans, {"A.zscan", "B.zscan"});
    panel->Cut();
    // The empty set selects nothing. It gives the archive's scan list the focus, which makes the
    // project shown there the target.
    SelectFiles(archiveScans, {});
    ASSERT_TRUE(panel->CanPaste());
    panel->Paste();
    EXPECT_TRUE(fs::exists(bridge / "A.zscan"));
    EXPECT_TRUE(fs::exists(bridge / "B.zscan"));
    EXPECT_FALSE(fs::exists(wall / "A.zscan"));
    EXPECT_FALSE(fs::exists(wall / "B.zscan"));
    EXPECT_TRUE(fs::exists(wall / "C.zscan"));
    // The files were moved, so the clipboard must not offer their old paths for a second paste.
    EXPECT_FALSE(panel->CanPaste());
    EXPECT_EQ(archiveScans->GetItemCount(), 2);

    // A copy after a cut only copies.
    SelectFiles(deviceScans, {"C.zscan"});
    panel->Cut();
    // The copy takes the place of the cut, so the paste must leave C.zscan on the device.
    panel->CopyToClipboard();
    archiveScans->SetFocus();
    Pump();
    panel->Paste();
    EXPECT_TRUE(fs::exists(bridge / "C.zscan"));
    EXPECT_TRUE(fs::exists(wall / "C.zscan"));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0];
}

TEST_F(Panel, AMovedProjectWithADeclinedScanKeepsItsSource) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Wall", {"A.zscan"}}});
    SetArchive(archive);
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan", "B.zscan"}}, {"Pier", {"C.zscan"}}});
    Tick();
    ProjectListCtrl* device = Projects(TransferPanel::kDeviceProjectsId);
    device->SetFocus();
    // Selects both device projects, so one move holds a project with a conflict and one without.
    for (long row = 0; row < device->GetItemCount(); ++row)
        device->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Pump();
    panel->Cut();
    Projects(TransferPanel::kArchiveProjectsId)->SetFocus();
    Pump();
    // Merge into the archive's Wall, but keep its A.zscan.
    messages.overwriteAnswers = {wxYES, wxNO};
    panel->Paste();
    // The two questions are about the project Wall and its scan A.zscan. B.zscan and the project
    // Pier have no counterpart in the archive and need none.
    ASSERT_EQ(messages.overwriteQuestions.size(), 2u);
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Wall" / "B.zscan"));
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Pier" / "C.zscan"));
    EXPECT_TRUE(fs::exists(stick / "Projects" / "PRJ_Wall" / "A.zscan"))
        << "the declined scan exists only here";
    // Pier was copied in full, so its source goes. Wall's stays because one of its scans was not
    // taken over.
    EXPECT_FALSE(fs::exists(stick / "Projects" / "PRJ_Pier"));
    // The marks go from the project that stayed as well, since the cut is over and nothing is
    // waiting to be moved.
    for (long row = 0; row < device->GetItemCount(); ++row)
        EXPECT_EQ(device->GetItemState(row, wxLIST_STATE_CUT), 0u);
}

// A point inside the row, in the coordinates the list's drop target and hit
// test use.
wxPoint PointOnRow(wxListCtrl& list, long row) {
    int flags = 0;
    // Tries the heights from the top down until the hit test names the row, so the point is right
    // whatever the header's height.
    for (int y = 0; y < list.GetClientSize().GetHeight(); ++y)
        if (list.HitTest(wxPoint(30, y), flags) == row)
            return {30, y};
    // Marks the test as failed but goes on, so the caller gets the point 0, 0 for a row that is
    // not shown.
    ADD_FAILURE() << "row " << row << " not shown";
    return {};
}

TransferPanel::FileDropTarget& DropTarget(wxListCtrl& list) {
    auto* target = dynamic_cast<TransferPanel::FileDropTarget*>(list.GetDropTarget());
    EXPECT_NE(target, nullptr);
    return *target;
}

// Drags the selected scans from one list onto another with Shift held, as a
// user moves them; the answer the drop gave. The simulator is made by the
// caller, before any change of the test's file rights: it reads the X
// server's authority file.
wxDragResult ShiftDrag(wxUIActionSimulator& keys, TransferPanel& panel, ScanListCtrl* from,
                       ScanListCtrl* onto) {
    // Shift stays down from before the drag until after it has finished, because the drop target
    // reads the key while it decides between copy and move.
    keys.KeyDown(WXK_SHIFT);
    Pump(100);
    panel.StartDrag(from);
    const wxDragResult answer = DropTarget(*onto).OnDragOver(5, 5, wxDragMove);
    // The list of files is empty because the panel already knows from StartDrag what is being
    // dragged.
    EXPECT_TRUE(DropTarget(*onto).OnDropFiles(5, 5, {}));
    panel.FinishDrag(answer);
    // The key must be released, or it would stay pressed on the display and affect the input that
    // follows.
    keys.KeyUp(WXK_SHIFT);
    Pump(100);
    return answer;
}

TEST_F(Panel, DraggedScansAreCopiedBetweenSidesAndMovedOnlyWithShift) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}});
    SetArchive(archive);
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan", "B.zscan"}}, {"Pier", {}}});
    Tick();
    ProjectListCtrl* deviceProjects = Projects(TransferPanel::kDeviceProjectsId);
    ScanListCtrl* deviceScans = Scans(TransferPanel::kDeviceScansId);
    ScanListCtrl* archiveScans = Scans(TransferPanel::kArchiveScansId);
    Select(deviceProjects, "Wall");
    Select(Projects(TransferPanel::kArchiveProjectsId), "Bridge");
    const fs::path wall = stick / "Projects" / "PRJ_Wall";
    const fs::path bridge = archive / "Projects" / "PRJ_Bridge";

    // Nothing of the panel's is dragged: a file manager's drag is refused.
    EXPECT_EQ(DropTarget(*archiveScans).OnDragOver(5, 5, wxDragCopy), wxDragNone);

    SelectFiles(deviceScans, {"A.zscan"});
    panel->StartDrag(deviceScans);
    EXPECT_EQ(DropTarget(*deviceScans).OnDragOver(5, 5, wxDragMove), wxDragNone) << "onto itself";
    // The project list takes scans onto a single project's row, so the point must lie on Wall
    // itself for this refusal.
    const wxPoint wallRow = PointOnRow(*deviceProjects, deviceProjects->FindItem(-1, "Wall"));
    EXPECT_EQ(DropTarget(*deviceProjects).OnDragOver(wallRow.x, wallRow.y, wxDragMove), wxDragNone)
        << "onto its own project";
    // The suggested move is answered with a copy, as Shift is not held. The source is therefore
    // still there afterwards.
    EXPECT_EQ(DropTarget(*archiveScans).OnDragOver(5, 5, wxDragMove), wxDragCopy);
    EXPECT_TRUE(DropTarget(*archiveScans).OnDropFiles(5, 5, {}));
    panel->FinishDrag(wxDragCopy);
    EXPECT_TRUE(fs::exists(bridge / "A.zscan"));
    EXPECT_TRUE(fs::exists(wall / "A.zscan"));
    EXPECT_EQ(archiveScans->GetItemCount(), 1);

    SelectFiles(deviceScans, {"B.zscan"});
    wxUIActionSimulator keys;
    EXPECT_EQ(ShiftDrag(keys, *panel, deviceScans, archiveScans), wxDragMove);
    EXPECT_TRUE(fs::exists(bridge / "B.zscan"));
    // With Shift the same drag moves: the file is gone from the device, whose list drops from two
    // scans to one.
    EXPECT_FALSE(fs::exists(wall / "B.zscan"));
    EXPECT_EQ(deviceScans->GetItemCount(), 1);
    EXPECT_EQ(archiveScans->GetItemCount(), 2);

    // A project is not dropped onto a scan list; onto the other side's
    // project list it is copied.
    Select(deviceProjects, "Pier");
    panel->StartDrag(deviceProjects);
    EXPECT_EQ(DropTarget(*archiveScans).OnDragOver(5, 5, wxDragCopy), wxDragNone);
    ProjectListCtrl* archiveProjects = Projects(TransferPanel::kArchiveProjectsId);
    // A move is suggested here too, and without Shift the answer is again a copy, so Pier ends up
    // on both sides.
    EXPECT_EQ(DropTarget(*archiveProjects).OnDragOver(5, 5, wxDragMove), wxDragCopy);
    EXPECT_TRUE(DropTarget(*archiveProjects).OnDropFiles(5, 5, {}));
    panel->FinishDrag(wxDragCopy);
    EXPECT_TRUE(fs::is_directory(archive / "Projects" / "PRJ_Pier"));
    EXPECT_TRUE(fs::is_directory(stick / "Projects" / "PRJ_Pier"));
    EXPECT_EQ(archiveProjects->GetItemCount(), 2);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0];
}

TEST_F(Panel, AScanMovedByDragWhoseSourceCannotBeDeletedIsNamedAndStays) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {}}});
    SetArchive(archive);
    const fs::path stick = Mount("stick");
    MakeProjects(stick, {{"Wall", {"A.zscan", "B.zscan"}}});
    Tick();
    ScanListCtrl* deviceScans = Scans(TransferPanel::kDeviceScansId);
    ScanListCtrl* archiveScans = Scans(TransferPanel::kArchiveScansId);
    Select(Projects(TransferPanel::kDeviceProjectsId), "Wall");
    Select(Projects(TransferPanel::kArchiveProjectsId), "Bridge");
    const fs::path wall = stick / "Projects" / "PRJ_Wall";
    SelectFiles(deviceScans, {"B.zscan"});
    // The source folder can still be read, so the copy works, but the file in it cannot be
    // removed.
    fs::permissions(wall, fs::perms::owner_read | fs::perms::owner_exec);
    wxUIActionSimulator keys;
    {
        const KdTest::UnprivilegedFiles unprivileged(folder.Path());
        // The drag is answered as a move, since the failure shows when the source is to be
        // deleted, after the copy.
        EXPECT_EQ(ShiftDrag(keys, *panel, deviceScans, archiveScans), wxDragMove);
    }
    fs::permissions(wall, fs::perms::owner_all);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Failed to delete:\n\n" + Text(wall / "B.zscan"));
    EXPECT_TRUE(fs::exists(wall / "B.zscan"));
    // The scan is now in both places, so a move that fails halfway loses no data.
    EXPECT_TRUE(fs::exists(archive / "Projects" / "PRJ_Bridge" / "B.zscan"));
    EXPECT_EQ(deviceScans->GetItemCount(), 2);
}

TEST_F(Panel, ArchiveScansShowTheirCommentAsToolTip) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {"A.zscan"}}});
    SetArchive(archive);
    Select(Projects(TransferPanel::kArchiveProjectsId), "Bridge");
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    ASSERT_EQ(scans->GetItemCount(), 1);
    const wxString comment = "Rebar below the third joint of the eastern wall, checked twice";
    ASSERT_TRUE(scans->GetItem(0)->SetComment(comment, true));

    wxRect rect;
    ASSERT_TRUE(scans->GetItemRect(0, rect));
    wxUIActionSimulator mouse;
    // The pointer is brought onto the row and then moved a little within it, as a tool tip follows
    // pointer movement over the list. The longer wait lets it appear.
    mouse.MouseMove(scans->ClientToScreen(rect.GetPosition() + wxPoint(40, rect.height / 2)));
    Pump(300);
    mouse.MouseMove(scans->ClientToScreen(rect.GetPosition() + wxPoint(50, rect.height / 2)));
    Pump(1300);
    // Long comments are cut to 50 characters: the first 47, here up to "wall", and three dots. The
    // full comment has 62.
    EXPECT_EQ(scans->GetToolTipText(), comment.Left(47) + "...");
    Screenshot("scan_tool_tip");

    // A point near the bottom lies below the single row, so the tip of the row just left has to
    // go.
    mouse.MouseMove(scans->ClientToScreen(wxPoint(50, scans->GetClientSize().GetHeight() - 10)));
    Pump(300);
    EXPECT_EQ(scans->GetToolTipText(), "");
}

TEST_F(Panel, OpeningArchiveScansAndEditingTheirComment) {
    const fs::path archive = folder.Path("archive");
    MakeProjects(archive, {{"Bridge", {"A.zscan"}}});
    // The text is no real scan. The file is listed by its name, and opening it goes by its type.
    std::ofstream(archive / "Projects" / "PRJ_Bridge" / "R.vkf") << "not read";
    SetArchive(archive);
    Select(Projects(TransferPanel::kArchiveProjectsId), "Bridge");
    ScanListCtrl* scans = Scans(TransferPanel::kArchiveScansId);
    ASSERT_EQ(scans->GetItemCount(), 2);
    std::vector<wxString> loaded;
    panel->SetScanLoader([&](wxFileName& file) { loaded.push_back(file.GetFullPath()); });
    const auto enabled = [&](int id) {
        // Asks the panel as a menu would before it shows the entry, so the answer is the state a
        // user would see.
        wxUpdateUIEvent update(id);
        update.SetEventObject(panel);
        panel->ProcessWindowEvent(update);
        return update.GetEnabled();
    };
    const auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        panel->ProcessWindowEvent(event);
        Pump();
    };

    // A double click opens the radar scan in the analysis page.
    SelectFiles(scans, {"A.zscan"});
    // The row is searched by its file name in column 2, because the list also holds R.vkf and the
    // sort order decides which comes first.
    for (long row = 0; row < scans->GetItemCount(); ++row)
        if (scans->GetItemText(row, 2) == "A.zscan") {
            wxRect rect;
            scans->GetItemRect(row, rect);
            wxUIActionSimulator mouse;
            mouse.MouseMove(scans->ClientToScreen(rect.GetPosition() + wxPoint(40, rect.height / 2)));
            Pump(100);
            mouse.MouseDblClick();
            Pump(300);
        }
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], Text(archive / "Projects" / "PRJ_Bridge" / "A.zscan"));
    EXPECT_TRUE(enabled(wxID_OPEN));

    // Edit Comment waits for the scan information dialog.
    EXPECT_FALSE(enabled(TransferPanel::kEditCommentId));
    std::vector<std::shared_ptr<Scan>> edited;
    // Setting an editor is what enables the command. This one stores a fixed comment instead of
    // showing a dialog.
    panel->SetCommentEditor([&](wxWindow*, const std::shared_ptr<Scan>& scan) {
        edited.push_back(scan);
        return scan->SetComment("checked", true);
    });
    ASSERT_TRUE(enabled(TransferPanel::kEditCommentId));
    command(TransferPanel::kEditCommentId);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0]->GetFileName(), "A.zscan");
    // The row must show the new comment without a reload by the test.
    for (long row = 0; row < scans->GetItemCount(); ++row)
        if (scans->GetItemText(row, 2) == "A.zscan") {
            EXPECT_EQ(scans->GetItemText(row, 3), "checked");
        }

    // A rebar scanner's scan goes to the desktop's program for it; without
    // one the user is told which type has none.
    SelectFiles(scans, {"R.vkf"});
    EXPECT_TRUE(enabled(wxID_OPEN));
    EXPECT_FALSE(enabled(TransferPanel::kEditCommentId));
    // The result depends on the desktop the test runs on. Where a program is registered the test
    // ends here, before the command would start it.
    if (wx::HasOpenCommand(wxFileName(Text(archive / "Projects" / "PRJ_Bridge" / "R.vkf"))))
        GTEST_SKIP() << "this desktop has a program for .vkf files";
    command(wxID_OPEN);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "No program is registered to open .vkf files!");
    // Still one from the double click: a rebar scanner's file must not reach the loader of the
    // analysis page.
    EXPECT_EQ(loaded.size(), 1u);
}

} // namespace
