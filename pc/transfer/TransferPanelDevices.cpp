// The device and archive sides of the transfer panel: the device choice that
// follows the watcher, preparing a new drive, choosing, checking and
// remembering archive folders, and refreshing after outside changes.
#include "base/project/Project.h"
#include "common/AppModules.h"
#include "common/DirObserver.h"
#include "pc/shell/UserMessage.h"
#include "pc/transfer/ProjectListCtrl.h"
#include "pc/transfer/TransferPanel.h"
#include "pc/transfer/TransferProjectInfo.h"
#include "pc/transfer/TransferRules.h"
#include "pc/wx/BusyMessage.h"

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/utils.h>

#include <filesystem>

namespace {

// The path as the file system would compare it, case kept.
wxString NormalPath(const wxString& path) {
    wxFileName name(path);
    // Dots, a tilde, relative paths and shortcuts are resolved: "/data/a/../b/" becomes
    // "/data/b/". Environment variables are not expanded, so a folder name with a dollar sign
    // stays as it is. A trailing separator survives, which the prefix tests in
    // RefreshArchiveForFile need.
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_SHORTCUT);
    return name.GetFullPath();
}

} // namespace

// Posts the changed folder to the main window from the observer's thread.
class TransferPanel::ArchiveDirChangeListener : public Filesystem::DirChangeListener, public wxObject {
public:
    explicit ArchiveDirChangeListener(TransferPanel* panel) : panel_(panel) {}
    void OnDirChanged(const Filesystem::DirChangeEvent& change) override {
        wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        // Without a main window, as while the program starts or ends, the change is dropped.
        if (!panel_ || !top)
            return;
        auto* event = new wxCommandEvent(KD_EVT_ARCHIVE_CHANGED, 0);
        event->SetString(wxString::FromUTF8(change.folder.string()));
        // wxQueueEvent may be called from another thread and takes ownership of the event. The
        // main thread handles it later, so no window is touched here.
        wxQueueEvent(top->GetEventHandler(), event);
    }

private:
    // Only tested for null; the event goes to the top window, not to the panel.
    TransferPanel* panel_;
};

// Called while CheckProjectInfos runs, before the project list is refilled. Each call shows a
// message of its own.
void TransferPanel::ProjectInfoEventListener::OnProjectInfoError(const wxString& folderName) {
    App::ShowMessage(
        wxString::Format(_("Unable to read project '%s' information file. Default information restored."),
                         folderName),
        wxOK | wxICON_ERROR | wxCENTRE, &panel_);
}

void TransferPanel::RefreshDeviceList() {
    // The selected text and the former roots are saved before both are cleared, because the plan
    // compares the old state with the new one.
    const wxString selectedText = deviceChoice_->GetStringSelection();
    deviceChoice_->Clear();
    const wxArrayString previousRoots = deviceRoots_;
    SystemEventManager& watcher = SystemEventManager::GetInstance();
    deviceRoots_.Clear();
    for (const std::string& root : watcher.GetPreparedDrives())
        deviceRoots_.Add(wxString::FromUTF8(root));
    const DeviceChoicePlan plan = PlanDeviceChoice(
        previousRoots, deviceRoots_, selectedText, _("prepare new device..."),
        [&](const wxString& root) { return wxString::FromUTF8(watcher.GetDriveLabel(root.utf8_string())); });
    for (const DeviceChoiceEntry& entry : plan.entries)
        deviceChoice_->Append(entry.text);
    dashIndex_ = plan.dashIndex;
    // With no entry to select, SelectDevice is not called and the device lists stay as they are.
    if (!plan.select)
        return;
    const int index = deviceChoice_->FindString(*plan.select, true);
    deviceChoice_->SetSelection(index);
    // The choice lists the devices first, in the order of deviceRoots_, so an index below their
    // number is a device. With two roots, 0 and 1 carry one, while 2 and a text not found (-1)
    // give an empty root.
    const bool carriesRoot = index >= 0 && index < static_cast<int>(deviceRoots_.size());
    SelectDevice(carriesRoot ? deviceRoots_[index] : wxString());
}

void TransferPanel::SelectDevice(const wxString& root) {
    selectedDeviceRoot_ = root;
    // The root is compared without regard to case. An empty or unknown one falls back to the entry
    // at dashIndex_.
    const int index = root.empty() ? wxNOT_FOUND : deviceRoots_.Index(root, false);
    deviceChoice_->SetSelection(index != wxNOT_FOUND ? index : dashIndex_);
    // Setting the selection from code sends no event, so the handler is called directly.
    OnDeviceChoice();
}

void TransferPanel::OnDeviceChoiceEvent(wxCommandEvent&) { OnDeviceChoice(); }

void TransferPanel::OnDeviceChoice() {
    wxBusyCursor busy;
    deviceProjects_->ClearItems();
    deviceScans_->ClearItems();
    deviceInfo_->Clear();
    // The index put back at the end; the branches below change it when another entry should be
    // shown.
    int keep = deviceChoice_->GetSelection();
    const bool carriesRoot = keep >= 0 && keep < static_cast<int>(deviceRoots_.size());
    // An entry without a root passes no value, which hides the device pane.
    SetDevice(carriesRoot ? std::optional<wxString>(deviceRoots_[keep]) : std::nullopt);
    // The last entry, if it carries no root, prepares a new device. In a choice of four entries
    // with two roots, index 3 opens the folder chooser and index 2 only hides the pane.
    if (!carriesRoot && keep >= 0 && keep == static_cast<int>(deviceChoice_->GetCount()) - 1) {
        const wxString path =
            ChooseFolder(_("Select a new device"), wxEmptyString, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (path.empty()) {
            keep = dashIndex_;
        } else {
            SystemEventManager& watcher = SystemEventManager::GetInstance();
            if (!watcher.IsRemovableRoot(path.utf8_string())) {
                ShowError(_("Only removable devices can be prepared!"));
            } else {
                // A container of its own tries the folder, so that the panel's device container is
                // untouched until preparing has succeeded.
                LocalProjectContainer device(path);
                if (device.IsPrepared()) {
                    App::ShowMessage(_("The selected device is already prepared."),
                                     wxOK | wxICON_INFORMATION | wxCENTRE, this);
                } else if (device.Load(nullptr) && device.IsPrepared()) {
                    watcher.CheckDrives();
                    // The watcher's check can lead to RefreshDeviceList, which rebuilds the
                    // choice, so the index taken earlier may be stale and is read again.
                    keep = deviceChoice_->GetSelection();
                    SetDevice(path);
                } else {
                    ShowError(_("Failed to prepare the new device!"));
                }
            }
        }
    }
    deviceChoice_->SetSelection(keep);
}

void TransferPanel::SetDevice(const std::optional<wxString>& root) {
    // The layout changes only when the pane has to appear or go; switching from one device to
    // another leaves it alone.
    if (root.has_value() != IsDeviceShown())
        ShowDevicePane(root.has_value());
    // Both sides must not show the same folder. The test comes before SetRoot, so a refused device
    // leaves the container at its former root.
    if (root && !archivePath_.empty() && IsSameFolder(*root, archivePath_)) {
        ShowError(_("The device must be different from the current archive path!"));
        deviceChoice_->SetSelection(wxNOT_FOUND);
        return;
    }
    if (root && !root->empty()) {
        deviceContainer_.SetRoot(*root);
        // An unprepared folder must not reach Load here, since loading can prepare it;
        // OnDeviceChoice does that on purpose, after checking that the drive is removable.
        if (deviceContainer_.IsPrepared() && deviceContainer_.Load(nullptr)) {
            deviceContainer_.CheckProjectInfos(&projectInfoListener_);
            RefillProjectList(&deviceContainer_, deviceProjects_, deviceScans_);
        } else {
            ShowError(_("Failed to list projects on device!"));
        }
    }
    // Listeners hear of a hidden device and of one that failed to load as well, but not of one
    // refused as the archive's folder.
    NotifyListeners(&Listener::OnDeviceChanged);
}

// The lists keep their column widths and the archive its selected project
// across the change of layout.
void TransferPanel::ShowDevicePane(bool show) {
    const wxString selected = SelectedArchiveProjectName();
    for (ListCtrl* list : AllLists())
        list->StoreColumnWidths();
    deviceSplitter_->Show(show);
    buttonPanel_->Show(show);
    Layout();
    // The first time the pane appears its sash takes the archive's position. Later changes of
    // layout leave the sash alone. Layout has run before, so the splitter has its size when the
    // position is set.
    if (show && !sashCoupled_) {
        sashCoupled_ = true;
        deviceSplitter_->SetSashPosition(archiveSplitter_->GetSashPosition(), true);
    }
    SetCompact(show);
    SelectArchiveProjectByName(selected);
}

// Takes the folder from the combo box, so callers put it there first. False means it was refused
// as nested or as the device's own. An unchanged folder returns at once, without reloading or
// restarting the watch.
bool TransferPanel::SetArchivePath() {
    const ArchiveFolderCheck check = CheckArchiveFolder(archiveCombo_->GetValue(), archivePath_);
    if (check.result == ArchiveFolderCheck::Result::Unchanged)
        return true;
    wxBusyCursor busy;
    archiveCombo_->SetValue(check.folder);
    if (check.result == ArchiveFolderCheck::Result::Nested) {
        ShowError(_("It's not allowed to create nested archive folders!"));
        archiveCombo_->SetValue(archivePath_);
        return false;
    }
    const wxString projects = archiveContainer_.GetProjectsFolder(check.folder);
    // Missing parents are made too, so the archive folder itself need not exist yet.
    if (!wxFileName::DirExists(projects))
        wxFileName::Mkdir(projects, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // "." is the root the device container starts with, so it stands for no device chosen yet.
    if (!archivePath_.empty() && deviceContainer_.GetRoot() != "." &&
        IsSameFolder(check.folder, deviceContainer_.GetRoot())) {
        ShowError(_("The archive path must be different from the current device!"));
        archiveCombo_->SetValue(archivePath_);
        return false;
    }
    // The root has to be switched before it is known whether the folder loads; the failure branch
    // below puts the former one back. archivePath_ changes only on success and so names the last
    // folder that loaded.
    archiveContainer_.SetRoot(check.folder);
    if (archiveContainer_.IsPrepared() && archiveContainer_.Load(nullptr)) {
        archiveContainer_.CheckProjectInfos(&projectInfoListener_);
        const BusyMessage message(_("Loading scans..."), this);
        archivePath_ = check.folder;
        archiveProjects_->ClearItems();
        archiveScans_->ClearItems();
        archiveInfo_->Clear();
        RefillProjectList(&archiveContainer_, archiveProjects_, archiveScans_);
        // The history moves a folder it already knows to the top instead of listing it twice, and
        // keeps nine at most. The combo box is filled from it, so it is rebuilt afterwards.
        recentArchives_.AddFileToHistory(check.folder);
        RebuildArchiveCombo();
        NotifyListeners(&Listener::OnArchiveChanged);
    } else {
        ShowError(_("Failed to list projects in archive!"));
        archiveContainer_.SetRoot(archivePath_.empty() ? wxString(".") : archivePath_);
    }
    // Shows the new folder after success and the former one after a failure. The watch then
    // follows the container's root, which is the former folder again if the load failed.
    archiveCombo_->SetValue(archivePath_);
    StartArchiveWatch();
    return true;
}

void TransferPanel::RebuildArchiveCombo() {
    // Clearing the combo box empties its text field as well, so the text is kept and put back.
    const wxString text = archiveCombo_->GetValue();
    archiveCombo_->Clear();
    for (size_t i = 0; i < recentArchives_.GetCount(); ++i)
        archiveCombo_->Append(recentArchives_.GetHistoryFile(i));
    archiveCombo_->SetValue(text);
}

void TransferPanel::OnArchiveComboSelected(wxCommandEvent&) {
    // GTK leaves a window whose focused field is disabled with no focus at
    // all: a folder chosen with the keys gets the focus back, so that the
    // keys go on from where the user chose it.
    wxWindow* focus = FindFocus();
    // Has to be asked before Disable, which takes the focus away. The focus may lie in a child of
    // the combo box, hence the second test.
    const bool focused = focus && (focus == archiveCombo_ || archiveCombo_->IsDescendant(focus));
    archiveCombo_->Disable();
    SetArchivePath();
    archiveCombo_->Enable();
    if (focused)
        archiveCombo_->SetFocus();
}

void TransferPanel::TakeTypedArchivePath() {
    if (archiveCombo_->GetValue().empty())
        archiveCombo_->SetValue(archivePath_);
    else if (archiveCombo_->GetValue() != archivePath_)
        SetArchivePath();
}

void TransferPanel::OnArchiveComboKillFocus(wxFocusEvent& event) {
    TakeTypedArchivePath();
    // Controls need to see their own focus events, so this one is passed on.
    event.Skip();
}

void TransferPanel::OnArchiveComboEnter(wxCommandEvent&) { TakeTypedArchivePath(); }

void TransferPanel::OnBrowse(wxCommandEvent&) {
    // Unlike the device choice, this does not demand an existing folder, as SetArchivePath creates
    // what is missing.
    const wxString path =
        ChooseFolder(_("Select an archive folder"), archivePath_, wxDD_DEFAULT_STYLE | wxRESIZE_BORDER);
    if (path.empty())
        return;
    archiveCombo_->SetValue(path);
    SetArchivePath();
}

wxString TransferPanel::ChooseFolder(const wxString& title, const wxString& start, long style) {
    if (chooseFolder_)
        return chooseFolder_(title, start, style);
    wxDirDialog dialog(this, title, start, style);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void TransferPanel::OnRecentListMenu(wxContextMenuEvent&) {
    wxMenu menu;
    menu.Append(kClearRecentListId, _("&Clear Recent List"));
    PopupMenu(&menu);
}

void TransferPanel::OnClearRecentList(wxCommandEvent&) {
    // Later entries move up as the first is removed, so index 0 is right each time. The open
    // archive is then added again: with one open, a list of seven shrinks to one.
    while (recentArchives_.GetCount() > 0)
        recentArchives_.RemoveFileFromHistory(0);
    if (!archivePath_.empty())
        recentArchives_.AddFileToHistory(archivePath_);
    RebuildArchiveCombo();
    // The folder is the same, but listeners learn of the shortened list this way.
    NotifyListeners(&Listener::OnArchiveChanged);
}

void TransferPanel::StartArchiveWatch() {
    // Made once and kept in a member, because each observer gets only a raw pointer to it.
    if (!archiveChangeListener_)
        archiveChangeListener_ = std::make_shared<ArchiveDirChangeListener>(this);
    // Dropped before the module is checked, so with the observer module disabled
    // GetArchiveObserver returns null and not an old watcher.
    dirObserver_.reset();
    if (!App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_FILESYSTEM_OBSERVER))
        return;
    dirObserver_ = std::make_shared<Filesystem::DirObserver>();
    dirObserver_->AddListener(archiveChangeListener_.get());
    const std::filesystem::path projects(archiveContainer_.GetProjectsFolder().utf8_string());
    dirObserver_->AddWatch(projects, Filesystem::DirNameChange, false);
    // Every folder, not only the listed projects: a file manager makes a
    // project's folder before it copies its information file into it, and
    // the folder becomes a project only then.
    std::error_code error;
    // With the error code, a projects folder that cannot be opened gives an empty walk and no
    // exception. Linked folders are left out.
    for (const auto& entry : std::filesystem::directory_iterator(projects, error))
        if (entry.is_directory(error) && !entry.is_symlink(error))
            dirObserver_->AddWatch(entry.path(), Filesystem::LastWriteChange | Filesystem::FileNameChange,
                                   false);
    dirObserver_->Start();
}

void TransferPanel::RefreshArchiveForFile(const wxFileName& file) {
    if (archivePath_.empty())
        return;
    const wxString path = NormalPath(file.GetFullPath());
    // DirName makes the path end in a separator, here and for each project below. Without it a
    // change in "Site10" would also match the project "Site1".
    const wxString projects =
        NormalPath(wxFileName::DirName(archiveContainer_.GetProjectsFolder()).GetFullPath());
    const auto selected = FirstSelectedProject(archiveProjects_);
    bool matched = false;
    for (int index = 0; index < static_cast<int>(archiveContainer_.GetCount()); ++index) {
        const auto project = archiveContainer_.GetProjectAt(index);
        if (!path.StartsWith(NormalPath(wxFileName::DirName(project->GetPath()).GetFullPath())))
            continue;
        matched = true;
        // Loaded for a project that is not selected too, since its scan count in the project list
        // is updated below. Only the selected project has its scans on display to refill.
        project->LoadScans(nullptr);
        // Without paths of its own to select, the list keeps what the user
        // selected: a scan renamed in place or added by another program
        // leaves the selection as it was.
        if (project == selected)
            RefillScanList(project, archiveScans_, selectAfterPaths_.empty() ? nullptr : &selectAfterPaths_);
    }
    if (matched)
        UpdateItemTexts(archiveProjects_); // the scan counts
    // A change below the projects folder that fits no listed project, such as a newly made project
    // folder, needs the whole archive read again. The watch is then rebuilt to take in the new
    // folder.
    if (!matched && path.StartsWith(projects)) {
        ReloadArchive();
        StartArchiveWatch();
    }
}

// If the folder is no longer prepared or fails to load, the lists keep what they show and no
// listener is told. The watch is left to the caller.
void TransferPanel::ReloadArchive() {
    wxBusyCursor busy;
    if (archiveContainer_.IsPrepared() && archiveContainer_.Load(nullptr)) {
        RefillProjectList(&archiveContainer_, archiveProjects_, archiveScans_);
        NotifyListeners(&Listener::OnContentChanged);
    }
}

void TransferPanel::ReloadDevice() {
    wxBusyCursor busy;
    // A drive that is no longer prepared or fails to load leaves the lists unchanged, without a
    // message.
    if (deviceContainer_.IsPrepared() && deviceContainer_.Load(nullptr))
        RefillProjectList(&deviceContainer_, deviceProjects_, deviceScans_);
}
