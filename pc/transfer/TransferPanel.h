#pragma once

#include "base/device/SystemEventManager.h"
#include "base/project/LocalProjectContainer.h"
#include "pc/wx/ListCtrl.h"

#include <wx/dnd.h>
#include <wx/event.h>
#include <wx/filehistory.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class AppConfig;
class Project;
class ProjectListCtrl;
class PasteSources;
class ProjectTransfer;
class Scan;
class ScanListCtrl;
class TransferProjectInfo;
class TransferScanInfo;
class wxChoice;
class wxComboBox;
class wxFileDataObject;
class wxFileName;
class wxImageList;
class wxSplitterEvent;
class wxSplitterWindow;

namespace Filesystem {
class DirObserver;
}

// The project-management page: the projects and scans of a prepared device
// drive (left, shown while one is chosen) beside those of an archive folder
// on the PC (right), each a project list over a scan list, with the copy
// buttons between them. It follows the device watcher and keeps its layout
// and folders in the settings.
class TransferPanel : public wxPanel {
public:
    enum : int {
        kDeviceChoiceId = 11027,
        kHeaderGapId = 11028,
        kArchiveComboId = 11029,
        kBrowseId = 11030,
        kDeviceSplitterId = 11031,
        kDeviceTopId = 11032,
        kDeviceProjectsId = 11033,
        kDeviceInfoId = 11034,
        kDeviceBottomId = 11035,
        kDeviceScansId = 11036,
        kDeviceScanInfoId = 11037,
        kButtonPanelId = 11038,
        kFirstCopyButtonId = 11039,
        kLastCopyButtonId = 11046,
        kArchiveSplitterId = 11047,
        kArchiveTopId = 11048,
        kArchiveProjectsId = 11049,
        kArchiveBottomId = 11050,
        kArchiveScansId = 11051,
        kClearRecentListId = 11401,
        kDeleteAllScansId = 10101,
        kEditCommentId = 10102,
        kDeleteAllProjectsId = 10201,
        kEditInfoId = 10202,
        kRefreshId = 10206,
    };
    // What a scan list shows for a scan without a usable preview, by its
    // name in the resource archive.
    static constexpr const char* InvalidPreviewPicture = "res/iInvalidPreviewIcon.png";
    // A scan that opens but carries no preview.
    static constexpr const char* ScanPicture = "res/iScanIcon.png";

    // What the main window hears of the page; every notification has an
    // empty default.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnDeviceChanged() {}
        virtual void OnArchiveChanged() {}
        // A list was refilled or an item renamed.
        virtual void OnContentChanged() {}
        // A scan file may have been renamed; the open scan's title follows.
        virtual void OnScanRenamed() {}
        // A delete of this panel's removed the open scan's file, the user
        // knowing it was open.
        virtual void OnOpenScanDeleted() {}
    };

    TransferPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
    ~TransferPanel() override;

    void AddListener(Listener* listener) { listeners_.insert(listener); }
    void RemoveListener(Listener* listener) { listeners_.erase(listener); }

    void LoadSettings(AppConfig& config);
    void SaveSettings(AppConfig& config);

    void SetSashPosition(int position);
    int GetSashPosition() const;
    void SetLargePreviews(bool large);
    bool HasLargePreviews() const;

    bool HasSelection() const;
    bool HasActiveList() const { return activeList_ != nullptr; }
    void SelectAll();
    void InvertSelection();
    void RefreshArchiveScans();

    // The clipboard holds the selected items as a file list, so that file
    // managers take them too. A paste after a cut moves.
    void Cut();
    void CopyToClipboard();
    void Paste();
    void CopyPathsToClipboard();
    void CancelCut();
    bool CanCut() const;
    bool CanCopy() const;
    bool CanPaste() const;

    // Dragging between the four lists. The drag itself runs between these
    // two; each list's FileDropTarget takes only what they started.
    class FileDropTarget;
    void StartDrag(ListCtrl* list);
    void FinishDrag(wxDragResult result);

    // Opens the first selected archive scan: a radar scan in the analysis
    // page (the loader may convert a raw file and change its name), a rebar
    // scanner's scan with the program the desktop associates with it.
    void OpenSelectedScan();
    using ScanLoader = std::function<void(wxFileName& file)>;
    void SetScanLoader(ScanLoader loader) { loadScan_ = std::move(loader); }
    // The scan information dialog for Edit Comment; true on OK. Without one
    // the command stays disabled.
    using CommentEditor = std::function<bool(wxWindow* parent, const std::shared_ptr<Scan>& scan)>;
    void SetCommentEditor(CommentEditor editor) { editComment_ = std::move(editor); }
    // The file of the scan open on the analysis page, for the delete
    // question to name it; empty without one.
    using OpenScanFile = std::function<wxFileName()>;
    void SetOpenScanFile(OpenScanFile file) { openScanFile_ = std::move(file); }

    class ProjectOperationController;

    // Projects and scans, through the transfer of one button press, paste or
    // drop, whose texts ShowTransfer shows afterwards. The result is false
    // for a declined item as for a failure.
    bool CopyProject(const std::shared_ptr<Project>& project, ProjectContainer* target, bool move,
                     ProjectTransfer& transfer);
    bool CopyAllProjects(ProjectContainer* source, ProjectContainer* target);
    bool CopyScan(const std::shared_ptr<Scan>& scan, const std::shared_ptr<Project>& target, bool move,
                  bool targetIsArchive, ProjectTransfer& transfer);
    bool CopyAllScans(const std::shared_ptr<Project>& source, const std::shared_ptr<Project>& target);
    void DeleteSelection();
    // Saves with the folder following the name; the list is refilled
    // shortly afterwards.
    bool SaveProjectInfo(const std::shared_ptr<Project>& project);
    // Shows the project's stored information and lists the side again soon.
    void ShowSavedProjectInfo(const std::shared_ptr<Project>& project);
    // True on OK.
    bool EditProjectInfo(wxWindow* parent, const std::shared_ptr<Project>& project);
    // A new project named by the user; none when the user cancelled, and then
    // nothing is left behind.
    std::shared_ptr<Project> CreateNewProject(wxWindow* parent, ProjectContainer* container);
    void DeleteAll();
    void RefreshActiveSide();
    bool DeleteProjects(ProjectListCtrl* list, bool noConfirm);
    bool DeleteScans(ScanListCtrl* list, bool noConfirm);

    // The free space of a target container; tests give their own.
    using FreeSpaceQuery = std::function<std::uint64_t(const ProjectContainer&)>;
    void SetFreeSpaceQuery(FreeSpaceQuery query) { freeSpace_ = std::move(query); }

    // Devices and archive folders.
    void RefreshDeviceList();
    void SelectDevice(const wxString& root);
    void OnDeviceChoice();
    void SetDevice(const std::optional<wxString>& root);
    bool SetArchivePath();
    void StartArchiveWatch();
    void RefreshArchiveForFile(const wxFileName& file);
    void ReloadArchive();
    void ReloadDevice();

    // Answers in place of the folder dialogs: the chosen folder, or empty for
    // a cancel. Unset, the dialog asks.
    using FolderChooser = std::function<wxString(const wxString& title, const wxString& start, long style)>;
    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

    const wxString& GetArchivePath() const { return archivePath_; }
    const LocalProjectContainer& GetDeviceContainer() const { return deviceContainer_; }
    const LocalProjectContainer& GetArchiveContainer() const { return archiveContainer_; }
    bool IsDeviceShown() const;
    // The archive watcher, null while it does not run; writers outside the
    // panel suspend it.
    const std::shared_ptr<Filesystem::DirObserver>& GetArchiveObserver() const { return dirObserver_; }

private:
    class SystemEventListener : public SystemEventManager::Listener {
    public:
        explicit SystemEventListener(TransferPanel& panel) : panel_(panel) {}
        void OnDrivesChanged() override { panel_.RefreshDeviceList(); }

    private:
        TransferPanel& panel_;
    };

    class ProjectInfoEventListener : public ProjectContainer::ProjectInfoListener {
    public:
        explicit ProjectInfoEventListener(TransferPanel& panel) : panel_(panel) {}
        void OnProjectInfoError(const wxString& folderName) override;

    private:
        TransferPanel& panel_;
    };

    class ArchiveDirChangeListener;

    // The busy message of a project copy, translated. Its ellipsis is no
    // ASCII: the key is read as UTF-8, whatever the C library's locale.
    static wxString CopyingProjectText();

    void CreateControls();
    void SetupColumns();
    void SetCompact(bool compact);
    void ShowDevicePane(bool show);
    std::array<ListCtrl*, 4> AllLists() const;
    void NotifyListeners(void (Listener::*notification)());

    // Lists.
    void RefillProjectList(ProjectContainer* container, ProjectListCtrl* list, ScanListCtrl* scans,
                           const wxArrayString* select = nullptr);
    std::shared_ptr<Project> RefillScanList(const std::shared_ptr<Project>& project, ScanListCtrl* list,
                                            const wxArrayString* select = nullptr);
    void LoadPreviewIcons(ScanListCtrl* list);
    void UpdateItemTexts(ListCtrl* list);
    std::shared_ptr<Project> FirstSelectedProject(ProjectListCtrl* list) const;
    // The list's one selected project in the information pane below it, or
    // none.
    void ShowSelectedProjectInfo(ProjectListCtrl* list);
    void SelectArchiveProjectByName(const wxString& name);
    wxString SelectedArchiveProjectName() const;
    void RebuildArchiveCombo();
    bool IsArchiveSide(const ListCtrl* list) const;
    void OnListFocused(ListCtrl& list);

    // Events.
    void OnProjectSelected(wxListEvent& event);
    void OnProjectDeselected(wxListEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnColumnEndDrag(wxListEvent& event);
    void OnDeviceSash(wxSplitterEvent& event);
    void OnArchiveSash(wxSplitterEvent& event);
    void OnListKeyDown(wxKeyEvent& event);
    // Tab and Shift+Tab go round the page's controls in the order they
    // read; GTK's own chain skips the lists.
    void OnTabKey(wxKeyEvent& event);
    bool IsTabKey(const wxKeyEvent& event) const;
    // False when no control of the cycle can take the focus.
    bool MoveFocusAlongTabCycle(bool forward);
    std::vector<wxWindow*> TabCycle() const;
    void OnTimer(wxTimerEvent& event);
    void OnDeviceChoiceEvent(wxCommandEvent& event);
    void OnArchiveComboSelected(wxCommandEvent& event);
    void OnArchiveComboKillFocus(wxFocusEvent& event);
    void OnArchiveComboEnter(wxCommandEvent& event);
    // A typed folder is taken when it differs; an emptied field shows the
    // current folder again.
    void TakeTypedArchivePath();
    void OnBrowse(wxCommandEvent& event);
    void OnRecentListMenu(wxContextMenuEvent& event);
    void OnClearRecentList(wxCommandEvent& event);
    void OnUpdateCopyButton(wxUpdateUIEvent& event);
    void OnCopyButton(wxCommandEvent& event);
    void OnProjectLabelEdited(wxListEvent& event);
    void OnProjectActivated(wxListEvent& event);
    void OnListContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUpdateMenu(wxUpdateUIEvent& event);
    void OnScanLabelEditing(wxListEvent& event);
    void OnScanLabelEdited(wxListEvent& event);
    void OnBeginDrag(wxListEvent& event);
    void OnScanActivated(wxListEvent& event);
    void OnDeviceScanActivated(wxListEvent& event);
    // The frame's status bar holds the device scans' hint until an archive
    // scan opens; what another part wrote there since stays.
    void ShowDeviceScanHint();
    void ClearDeviceScanHint();
    void OnArchiveScanMotion(wxMouseEvent& event);
    // Takes the archive scan list's tool tip away, the one scheduled too: the
    // scan it spoke of may have gone or changed.
    void ClearArchiveToolTip();
    void EditComment();

    // Drag and drop.
    wxDragResult AnswerDragOver(ListCtrl& target, const wxPoint& point, wxDragResult proposed);
    bool Drop(ListCtrl& target, const wxPoint& point, wxDragResult answer);
    bool DropScans(ListCtrl& target, const wxPoint& point, bool move);
    void DropProjects(ListCtrl& target, bool move);
    ProjectListCtrl* ProjectsOfSide(const ListCtrl* list) const;
    ScanListCtrl* ScansOfSide(const ListCtrl* list) const;

    // Operations.
    std::unique_ptr<ProjectOperationController> MakeController(bool offerAllForProjects,
                                                               bool offerAllForScans);
    ProjectTransfer MakeTransfer(ProjectOperationController& controller);
    // The transfer's errors, then the sources it could not delete.
    void ShowTransfer(const ProjectTransfer& transfer);
    bool AcceptDiskSpace(int kind, std::uint64_t needed, const ProjectContainer& target);
    void ShowError(const wxString& message);
    // Names the files and folders that could not be deleted, if any.
    void ShowDeleteFailures(const wxArrayString& paths);
    // Runs a delete; tells the listeners first when it removed the open
    // scan's file, before the refilled lists make them look for it.
    void RunDelete(const std::function<void()>& remove);
    bool Ask(const wxString& question);
    void CopySelectedProjects(bool toArchive);
    void CopySelectedScans(bool toArchive);
    void CopyAllProjectsTo(bool toArchive);
    void CopyAllScansTo(bool toArchive);
    // Names a copied scan apart from a neighbour of the same name and
    // selects it.
    void FinishCopiedScan(ScanListCtrl* list, const wxString& path, const std::shared_ptr<Project>& target);
    // The transfer's copied scans, each finished, then the list refilled.
    void FinishCopiedScans(ScanListCtrl* list, const ProjectTransfer& transfer,
                           const std::shared_ptr<Project>& target);
    void ReloadSide(bool archive);
    void RefillActiveSide(const wxArrayString* select);
    void PasteScans(const wxArrayString& paths, PasteSources& sources, bool targetIsArchive, bool move);
    void PasteProjects(const wxArrayString& paths, PasteSources& sources, bool targetIsArchive, bool move);
    // A cut item leaves the cut list once moved or declined.
    void EndCut(const wxString& path);
    void AddSelectedPaths(ListCtrl* list, wxFileDataObject& data) const;

    wxString ChooseFolder(const wxString& title, const wxString& start, long style);

    std::set<Listener*> listeners_;
    FolderChooser chooseFolder_;
    ScanLoader loadScan_;
    CommentEditor editComment_;
    OpenScanFile openScanFile_;
    FreeSpaceQuery freeSpace_;
    SystemEventListener systemEventListener_{*this};
    ProjectInfoEventListener projectInfoListener_{*this};
    LocalProjectContainer archiveContainer_{"."};
    LocalProjectContainer deviceContainer_{"."};
    wxString archivePath_;
    wxString selectedDeviceRoot_;
    wxArrayString deviceRoots_;
    wxFileHistory recentArchives_{9, 5051};
    wxString toolTipText_;
    wxTimer toolTipTimer_;
    wxTimer refreshTimer_;
    wxArrayString cutPaths_;
    wxArrayString selectAfterPaths_;
    std::shared_ptr<Filesystem::DirObserver> dirObserver_;
    std::shared_ptr<ArchiveDirChangeListener> archiveChangeListener_;
    bool backup_ = false;
    bool sashCoupled_ = false;
    int dashIndex_ = -1;

    ObserverIndirect<TransferPanel> activeListObserver_{*this, &TransferPanel::OnListFocused};
    ListCtrl* activeList_ = nullptr;
    // Set only while a drag that started in the panel runs.
    ListCtrl* dragSourceList_ = nullptr;
    ProjectContainer* dragSourceContainer_ = nullptr;

    wxChoice* deviceChoice_ = nullptr;
    wxComboBox* archiveCombo_ = nullptr;
    wxSplitterWindow* deviceSplitter_ = nullptr;
    wxSplitterWindow* archiveSplitter_ = nullptr;
    wxPanel* buttonPanel_ = nullptr;
    ProjectListCtrl* deviceProjects_ = nullptr;
    ScanListCtrl* deviceScans_ = nullptr;
    ProjectListCtrl* archiveProjects_ = nullptr;
    ScanListCtrl* archiveScans_ = nullptr;
    TransferProjectInfo* deviceInfo_ = nullptr;
    TransferProjectInfo* archiveInfo_ = nullptr;
    std::unique_ptr<wxImageList> smallImages_[2];
    std::unique_ptr<wxImageList> normalImages_[2];

    wxDECLARE_EVENT_TABLE();
};

// Queued to the main window by the archive watcher, the changed path as text.
wxDECLARE_EVENT(KD_EVT_ARCHIVE_CHANGED, wxCommandEvent);
