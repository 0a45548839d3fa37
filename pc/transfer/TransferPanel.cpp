/*
 * Lays out and runs a transfer page with a device side and an archive side, each holding a project
 * list above a scan list, with a column of copy buttons between them. Selecting a single project
 * fills the scan list below it, while any other selection count leaves that list empty. Refilling
 * a list remembers the selection as paths, clears the rows, adds them again with their cut and
 * selected states, sorts, and then scrolls back to the former first selection. The list in
 * activeList_ decides what select all, invert and the refresh timer act on. The controls must be
 * created before anything else here runs, since the other methods use the list pointers unchecked.
 * Settings are loaded and saved under matching keys, so both methods have to change together.
 */
#include "pc/transfer/TransferPanel.h"
#include "pc/shell/UserMessage.h"

#include "base/project/Project.h"
#include "base/project/RawScanConversion.h"
#include "base/project/Scan.h"
#include "common/DirObserver.h"
#include "pc/shell/AppConfig.h"
#include "pc/transfer/FileDropTarget.h"
#include "pc/transfer/ProjectListCtrl.h"
#include "pc/transfer/TransferProjectInfo.h"
#include "pc/transfer/TransferRules.h"
#include "pc/wx/BusyMessage.h"
#include "pc/wx/FontLabel.h"
#include "pc/wx/GuiHelpers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/utils.h>

wxDEFINE_EVENT(KD_EVT_ARCHIVE_CHANGED, wxCommandEvent);

namespace {

// The limit is applied when the user finishes dragging a column in OnColumnEndDrag; widths set by
// the code itself are not checked against it.
constexpr int kMinColumnWidth = 100;
// Both splitters start from this one value, so the sashes of the two sides begin at the same
// height.
constexpr int kSplitPosition = 250;
// Serves twice in MakeSplitter: as the least size of a pane along the split and as the least width
// of the whole side.
constexpr int kMinPaneSize = 150;

// The static is built on the first call, not at program start, so the headings are translated with
// the language active at that moment and keep it afterwards. The name must stay in column 0,
// because SelectedArchiveProjectName and SelectArchiveProjectByName read the project name from
// there.
const std::vector<ListCtrlColumn>& ProjectColumns() {
    static const std::vector<ListCtrlColumn> columns = {{_("Name"), 200, 260},   {_("Object"), 170, 150},
                                                        {_("Location"), 190, 0}, {_("Operator"), 120, 0},
                                                        {_("Customer"), 120, 0}, {_("# Total"), 50, 0}};
    return columns;
}

// The order matters beyond the display: OnColumnClick hands the bare column index to CompareScans,
// so moving a column here means changing the comparison too.
const std::vector<ListCtrlColumn>& ScanColumns() {
    static const std::vector<ListCtrlColumn> columns = {
        {_("Name"), 200, 280}, {_("Date/Time"), 140, 130}, {_("File"), 270, 0}, {_("Comment"), 330, 0}};
    return columns;
}

wxSplitterWindow* MakeSplitter(wxWindow* parent, wxWindowID id) {
    auto* splitter = new wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3DSASH | wxSP_NO_XP_THEME | wxNO_BORDER);
    splitter->SetMinimumPaneSize(kMinPaneSize);
    // When the splitter is resized, the upper pane takes 40 percent of the change: 100 pixels more
    // give 40 to the projects and 60 to the scans.
    splitter->SetSashGravity(0.4);
    // Without a width of its own the side would ask for what its lists'
    // columns add up to, and the archive side, laid out alone at start,
    // would keep the device side narrow when that appears: both sides share
    // the width.
    splitter->SetMinSize(wxSize(kMinPaneSize, -1));
    return splitter;
}

wxPanel* MakePane(wxWindow* parent, wxWindowID id) {
    auto* pane = new wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    // The pane always gets its sizer here, which lets CreateControls add to GetSizer() without a
    // check.
    pane->SetSizer(new wxBoxSizer(wxVERTICAL));
    return pane;
}

// Walks the selection by asking for the next selected row after the last one, starting from -1,
// until -1 comes back. A row without an item is passed over. CollectPath appends to the shared
// array, so the paths come in row order.
wxArrayString SelectedPaths(const ProjectListCtrl& list) {
    wxArrayString paths;
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const auto project = list.GetItem(row))
            list.CollectPath(*project, paths);
    return paths;
}

// The scan counterpart of the walk above; RefillScanList uses the result to select the same scans
// again after the rows were rebuilt.
wxArrayString SelectedPaths(const ScanListCtrl& list) {
    wxArrayString paths;
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (const auto scan = list.GetItem(row))
            list.CollectPath(*scan, paths);
    return paths;
}

// The rows of a list from items, with their cut and selected states, and the
// row of the first item that was selected before (or -1).
template <typename List, typename Item>
long FillRows(List& list, const std::vector<std::shared_ptr<Item>>& items, const wxArrayString& cutPaths,
              const wxArrayString& select, const wxString& firstSelected) {
    // Rows count from 0, so -1 can stand for no match yet.
    long firstRow = -1;
    for (const auto& item : items) {
        const long row = list.AppendItem(item);
        // Items are matched by path and not by pointer, so a selection or a cut mark survives even
        // when the container holds new objects for the same files.
        const auto inList = [&](const wxArrayString& paths) {
            for (const wxString& path : paths)
                if (list.HasPath(*item, path))
                    return true;
            return false;
        };
        // Cut marks live in the row state and went with the old rows, so they are put back from
        // the remembered paths.
        if (inList(cutPaths))
            list.SetItemState(row, wxLIST_STATE_CUT, wxLIST_STATE_CUT);
        // Setting the state raises the list's selection event, so filling a project list also runs
        // OnProjectSelected for each row selected here.
        if (inList(select))
            list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // Only the first match counts, and an empty path means that nothing was selected before.
        if (firstRow < 0 && !firstSelected.empty() && list.HasPath(*item, firstSelected))
            firstRow = row;
    }
    // The row number holds only until the list is sorted; RefillProjectList and RefillScanList
    // therefore look the path up again with ScrollToRow afterwards.
    return firstRow;
}

// Brings the row to the top of a list once it has been sorted.
void ScrollToRow(wxListCtrl& list, const wxString& path, const std::function<bool(long)>& matches) {
    if (path.empty())
        return;
    for (long row = 0; row < list.GetItemCount(); ++row)
        if (matches(row)) {
            // ScrollLines counts from the current position, so the row index is the right distance
            // only while the list stands at its first row, as it does after being cleared and
            // filled.
            list.ScrollLines(static_cast<int>(row));
            return;
        }
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(TransferPanel, wxPanel)
    EVT_MENU(TransferPanel::kClearRecentListId, TransferPanel::OnClearRecentList)
    EVT_CHOICE(TransferPanel::kDeviceChoiceId, TransferPanel::OnDeviceChoiceEvent)
    EVT_COMBOBOX(TransferPanel::kArchiveComboId, TransferPanel::OnArchiveComboSelected)
    EVT_BUTTON(TransferPanel::kBrowseId, TransferPanel::OnBrowse)
    EVT_SPLITTER_SASH_POS_CHANGED(TransferPanel::kDeviceSplitterId, TransferPanel::OnDeviceSash)
    EVT_SPLITTER_SASH_POS_CHANGED(TransferPanel::kArchiveSplitterId, TransferPanel::OnArchiveSash)
    EVT_LIST_ITEM_SELECTED(TransferPanel::kDeviceProjectsId, TransferPanel::OnProjectSelected)
    EVT_LIST_ITEM_DESELECTED(TransferPanel::kDeviceProjectsId, TransferPanel::OnProjectDeselected)
    EVT_LIST_ITEM_SELECTED(TransferPanel::kArchiveProjectsId, TransferPanel::OnProjectSelected)
    EVT_LIST_ITEM_DESELECTED(TransferPanel::kArchiveProjectsId, TransferPanel::OnProjectDeselected)
    EVT_LIST_BEGIN_DRAG(TransferPanel::kDeviceProjectsId, TransferPanel::OnBeginDrag)
    EVT_LIST_BEGIN_DRAG(TransferPanel::kDeviceScansId, TransferPanel::OnBeginDrag)
    EVT_LIST_BEGIN_DRAG(TransferPanel::kArchiveProjectsId, TransferPanel::OnBeginDrag)
    EVT_LIST_BEGIN_DRAG(TransferPanel::kArchiveScansId, TransferPanel::OnBeginDrag)
    EVT_LIST_COL_CLICK(wxID_ANY, TransferPanel::OnColumnClick)
    EVT_LIST_COL_END_DRAG(wxID_ANY, TransferPanel::OnColumnEndDrag)
    EVT_UPDATE_UI_RANGE(TransferPanel::kFirstCopyButtonId, TransferPanel::kLastCopyButtonId,
                        TransferPanel::OnUpdateCopyButton)
    EVT_TIMER(wxID_ANY, TransferPanel::OnTimer)
    EVT_LIST_END_LABEL_EDIT(TransferPanel::kDeviceProjectsId, TransferPanel::OnProjectLabelEdited)
    EVT_LIST_END_LABEL_EDIT(TransferPanel::kArchiveProjectsId, TransferPanel::OnProjectLabelEdited)
    EVT_LIST_BEGIN_LABEL_EDIT(TransferPanel::kArchiveScansId, TransferPanel::OnScanLabelEditing)
    EVT_LIST_END_LABEL_EDIT(TransferPanel::kArchiveScansId, TransferPanel::OnScanLabelEdited)
    EVT_LIST_ITEM_ACTIVATED(TransferPanel::kDeviceProjectsId, TransferPanel::OnProjectActivated)
    EVT_LIST_ITEM_ACTIVATED(TransferPanel::kArchiveProjectsId, TransferPanel::OnProjectActivated)
    EVT_LIST_ITEM_ACTIVATED(TransferPanel::kArchiveScansId, TransferPanel::OnScanActivated)
    EVT_LIST_ITEM_ACTIVATED(TransferPanel::kDeviceScansId, TransferPanel::OnDeviceScanActivated)
    EVT_MENU(wxID_OPEN, TransferPanel::OnMenu)
    EVT_MENU(wxID_CUT, TransferPanel::OnMenu)
    EVT_MENU(wxID_COPY, TransferPanel::OnMenu)
    EVT_MENU(wxID_PASTE, TransferPanel::OnMenu)
    EVT_MENU(wxID_DELETE, TransferPanel::OnMenu)
    EVT_MENU(wxID_NEW, TransferPanel::OnMenu)
    EVT_MENU(TransferPanel::kDeleteAllScansId, TransferPanel::OnMenu)
    EVT_MENU(TransferPanel::kEditCommentId, TransferPanel::OnMenu)
    EVT_MENU(TransferPanel::kDeleteAllProjectsId, TransferPanel::OnMenu)
    EVT_MENU(TransferPanel::kEditInfoId, TransferPanel::OnMenu)
    EVT_MENU(TransferPanel::kRefreshId, TransferPanel::OnMenu)
    EVT_UPDATE_UI(wxID_OPEN, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(wxID_CUT, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(wxID_COPY, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(wxID_PASTE, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(wxID_DELETE, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(wxID_NEW, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(TransferPanel::kDeleteAllScansId, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(TransferPanel::kEditCommentId, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(TransferPanel::kDeleteAllProjectsId, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(TransferPanel::kEditInfoId, TransferPanel::OnUpdateMenu)
    EVT_UPDATE_UI(TransferPanel::kRefreshId, TransferPanel::OnUpdateMenu)
    EVT_COMMAND_RANGE(TransferPanel::kFirstCopyButtonId, TransferPanel::kLastCopyButtonId, wxEVT_BUTTON,
                      TransferPanel::OnCopyButton)
wxEND_EVENT_TABLE()
    // clang-format on

    TransferPanel::TransferPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style)
    : toolTipTimer_(this, wxNewId()), refreshTimer_(this, wxNewId()) {
    ListMirelScans = true;
    // The base was default-constructed and gets its actual window here. CreateControls makes
    // children of this window, so it has to come after.
    wxPanel::Create(parent, id, position, size, style);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
}

TransferPanel::~TransferPanel() {
    // The watcher outlives the page; it must not call into a panel that is gone.
    SystemEventManager::GetInstance().RemoveListener(&systemEventListener_);
    // Both are dropped by hand so that they end before the remaining members do, whatever the
    // order in which the members are declared.
    dirObserver_.reset();
    archiveChangeListener_.reset();
}

// The order inside matters: the lists must exist before AllLists is used, and the columns, image
// lists and settings groups are in place before the first device listing.
void TransferPanel::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    top->Add(header, 0, wxEXPAND);
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    top->Add(main, 1, wxEXPAND);

    auto* deviceHeader = new wxBoxSizer(wxHORIZONTAL);
    header->Add(deviceHeader, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
    deviceHeader->Add(CreateBoldLabel(this, _("Device")), 0, wxALIGN_CENTER_VERTICAL);
    deviceHeader->Add(20, 5);
    deviceChoice_ = new wxChoice(this, kDeviceChoiceId);
    deviceChoice_->SetToolTip(_("select one of the connected removable devices"));
    deviceHeader->Add(deviceChoice_, 1, wxALIGN_CENTER_VERTICAL);
    // An empty strip as wide as a default button stands above the copy buttons, so that each
    // heading stays over its own side.
    auto* gap = new wxPanel(this, kHeaderGapId, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    gap->SetMinSize(wxSize(wxButton::GetDefaultSize().GetWidth(), -1));
    header->Add(gap, 0);
    auto* archiveHeader = new wxBoxSizer(wxHORIZONTAL);
    header->Add(archiveHeader, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);
    archiveHeader->Add(CreateBoldLabel(this, _("Archive")), 0, wxALIGN_CENTER_VERTICAL);
    archiveHeader->Add(20, 5);
    // Without wxTE_PROCESS_ENTER the combo box would not send the wxEVT_TEXT_ENTER that is bound
    // further down.
    archiveCombo_ = new wxComboBox(this, kArchiveComboId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                   nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    archiveHeader->Add(archiveCombo_, 1, wxALIGN_CENTER_VERTICAL);
    auto* browse = new wxButton(this, kBrowseId, _("Browse"));
    archiveHeader->Add(browse, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);

    deviceSplitter_ = MakeSplitter(this, kDeviceSplitterId);
    main->Add(deviceSplitter_, 1, wxEXPAND | wxALL, 5);
    wxPanel* deviceTop = MakePane(deviceSplitter_, kDeviceTopId);
    deviceProjects_ = new ProjectListCtrl(deviceTop, kDeviceProjectsId, wxDefaultPosition, wxSize(300, -1),
                                          wxLC_REPORT | wxLC_EDIT_LABELS);
    deviceTop->GetSizer()->Add(deviceProjects_, 1, wxEXPAND);
    deviceInfo_ = new TransferProjectInfo(deviceTop, kDeviceInfoId);
    deviceTop->GetSizer()->Add(deviceInfo_, 0, wxEXPAND | wxTOP, 5);
    wxPanel* deviceBottom = MakePane(deviceSplitter_, kDeviceBottomId);
    // This list lacks wxLC_EDIT_LABELS, unlike the archive's scan list, so scans on the device
    // cannot be renamed in place; the event table has label entries for archive scans alone.
    deviceScans_ = new ScanListCtrl(deviceBottom, kDeviceScansId, wxDefaultPosition, wxSize(300, -1),
                                    wxLC_REPORT | wxLC_AUTOARRANGE);
    deviceBottom->GetSizer()->Add(deviceScans_, 1, wxEXPAND);
    deviceBottom->GetSizer()->Add(new TransferScanInfo(deviceBottom, kDeviceScanInfoId), 0, wxEXPAND);
    deviceSplitter_->SplitHorizontally(deviceTop, deviceBottom, kSplitPosition);

    buttonPanel_ = new wxPanel(this, kButtonPanelId, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    main->Add(buttonPanel_, 0, wxEXPAND | wxBOTTOM, 5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttonPanel_->SetSizer(buttons);
    // The position in this table fixes the button's id: entries 0 to 3 act on projects, 4 to 7 on
    // scans. A new or moved entry changes what the ids mean to the handlers of the copy button
    // range.
    const struct {
        const char* label;
        wxString tip;
    } copyButtons[] = {{">", _("copy selected project to archive")},
                       {">>", _("copy all projects to archive")},
                       {"<<", _("copy all projects to device")},
                       {"<", _("copy selected project to device")},
                       {">", _("copy selected scan to selected project in archive")},
                       {">>", _("copy all scans to selected project in archive")},
                       {"<<", _("copy all scans to selected project on device")},
                       {"<", _("copy selected scan to selected project on device")}};
    buttons->Add(5, 20);
    for (int i = 0; i < 8; ++i) {
        // The stretching spacer before the fifth button takes all spare height, which puts the
        // project buttons beside the upper lists and the scan buttons beside the lower ones.
        if (i == 4)
            buttons->Add(5, 5, 1);
        // The ids run on from kFirstCopyButtonId, so the entry with index 5, copying all scans to
        // the archive, gets kFirstCopyButtonId + 5. OnCopyButton, OnUpdateCopyButton and TabCycle
        // all depend on this unbroken range.
        auto* button = new wxButton(buttonPanel_, kFirstCopyButtonId + i, copyButtons[i].label);
        button->SetToolTip(copyButtons[i].tip);
        buttons->Add(button, 0, wxEXPAND | wxALL, 1);
    }
    buttons->Add(5, 35);

    archiveSplitter_ = MakeSplitter(this, kArchiveSplitterId);
    main->Add(archiveSplitter_, 1, wxEXPAND | wxALL, 5);
    wxPanel* archiveTop = MakePane(archiveSplitter_, kArchiveTopId);
    archiveProjects_ = new ProjectListCtrl(archiveTop, kArchiveProjectsId, wxDefaultPosition, wxDefaultSize,
                                           wxLC_REPORT | wxLC_EDIT_LABELS);
    archiveTop->GetSizer()->Add(archiveProjects_, 1, wxEXPAND);
    archiveInfo_ = new TransferProjectInfo(archiveTop, wxID_ANY);
    archiveTop->GetSizer()->Add(archiveInfo_, 0, wxEXPAND);
    wxPanel* archiveBottom = MakePane(archiveSplitter_, kArchiveBottomId);
    archiveScans_ = new ScanListCtrl(archiveBottom, kArchiveScansId, wxDefaultPosition, wxDefaultSize,
                                     wxLC_REPORT | wxLC_EDIT_LABELS | wxLC_AUTOARRANGE);
    archiveBottom->GetSizer()->Add(archiveScans_, 1, wxEXPAND);
    archiveBottom->GetSizer()->Add(new TransferScanInfo(archiveBottom, wxID_ANY), 0, wxEXPAND);
    archiveSplitter_->SplitHorizontally(archiveTop, archiveBottom, kSplitPosition);

    archiveCombo_->Bind(wxEVT_CONTEXT_MENU, &TransferPanel::OnRecentListMenu, this);
    archiveCombo_->Bind(wxEVT_KILL_FOCUS, &TransferPanel::OnArchiveComboKillFocus, this);
    archiveCombo_->Bind(wxEVT_TEXT_ENTER, &TransferPanel::OnArchiveComboEnter, this);
    // The browse button opens the same recent list menu as the combo box.
    browse->Bind(wxEVT_CONTEXT_MENU, &TransferPanel::OnRecentListMenu, this);
    for (ListCtrl* list : AllLists()) {
        list->Bind(wxEVT_KEY_DOWN, &TransferPanel::OnListKeyDown, this);
        list->Bind(wxEVT_CONTEXT_MENU, &TransferPanel::OnListContextMenu, this);
        list->GetSubject().Attach(&activeListObserver_);
        // The window takes ownership of its drop target, so each list needs an object of its own
        // and nothing here deletes it.
        list->SetDropTarget(new FileDropTarget(*this, *list));
    }
    archiveScans_->Bind(wxEVT_MOTION, &TransferPanel::OnArchiveScanMotion, this);
    // The character hook travels up from the focused child before the normal key events, so the
    // panel sees Tab before a control can use it up.
    Bind(wxEVT_CHAR_HOOK, &TransferPanel::OnTabKey, this);
    for (int side = 0; side < 2; ++side) {
        // Side 0 is the device and side 1 the archive, as in LoadPreviewIcons. The sizes 32 and 96
        // must agree with the scaling there.
        smallImages_[side] = std::make_unique<wxImageList>(32, 32, true);
        normalImages_[side] = std::make_unique<wxImageList>(96, 96, true);
        ScanListCtrl* scans = side == 0 ? deviceScans_ : archiveScans_;
        // SetImageList leaves the ownership with the caller, which is why the panel keeps the
        // image lists in unique pointers.
        scans->SetImageList(smallImages_[side].get(), wxIMAGE_LIST_SMALL);
        scans->SetImageList(normalImages_[side].get(), wxIMAGE_LIST_NORMAL);
    }
    // Each list needs its own group, because LoadSettings and SaveSettings hand all four the same
    // store.
    deviceProjects_->SetSettingsGroup("ListDeviceProjects/");
    deviceScans_->SetSettingsGroup("ListDeviceScans/");
    archiveProjects_->SetSettingsGroup("ListArchiveProjects/");
    archiveScans_->SetSettingsGroup("ListArchiveScans/");
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // The columns have to be there before SetCompact, which applies widths to them.
    SetupColumns();
    // The page starts with the archive side alone. The visibility of this splitter is itself the
    // record of whether a device is shown; there is no separate flag.
    deviceSplitter_->Hide();
    buttonPanel_->Hide();
    SetCompact(false);
    // Paired with RemoveListener in the destructor.
    SystemEventManager::GetInstance().AddListener(&systemEventListener_);
    RefreshDeviceList();
    // The main window sets the device choice to none once it has built the
    // panel; a stick there from the start is chosen after that, as one
    // plugged in later is.
    CallAfter([this] {
        // The conditions are tested when the queued call runs, not when it is queued, so a device
        // chosen in the meantime is kept and a root that has gone is not used.
        if (!IsDeviceShown() && !deviceRoots_.empty())
            SelectDevice(deviceRoots_.front());
    });
    archiveProjects_->SetFocus();
}

void TransferPanel::SetupColumns() {
    for (ProjectListCtrl* list : {deviceProjects_, archiveProjects_})
        list->SetColumns(ProjectColumns());
    for (ScanListCtrl* list : {deviceScans_, archiveScans_})
        list->SetColumns(ScanColumns());
}

// The array is put together from the members at each call, so it is of use only once
// CreateControls has made all four lists.
std::array<ListCtrl*, 4> TransferPanel::AllLists() const {
    return {deviceProjects_, deviceScans_, archiveProjects_, archiveScans_};
}

void TransferPanel::SetCompact(bool compact) {
    for (ListCtrl* list : AllLists()) {
        list->SetCompact(compact);
        list->ApplyColumnWidths();
    }
}

// IsShown tells the splitter's own state, so the answer stays true while the whole page is hidden
// behind another.
bool TransferPanel::IsDeviceShown() const { return deviceSplitter_->IsShown(); }

void TransferPanel::NotifyListeners(void (Listener::*notification)()) {
    // The loop runs over a copy, so a listener may add or remove listeners while it is being
    // notified. One that is removed during the round is still called in it and must stay alive
    // until the round ends.
    const std::set<Listener*> listeners = listeners_;
    for (Listener* listener : listeners)
        (listener->*notification)();
}

void TransferPanel::SetSashPosition(int position) {
    deviceSplitter_->SetSashPosition(position, true);
    archiveSplitter_->SetSashPosition(position, true);
}

int TransferPanel::GetSashPosition() const {
    // The device side speaks for both; 0 means that it is not split.
    return deviceSplitter_->IsSplit() ? deviceSplitter_->GetSashPosition() : 0;
}

void TransferPanel::OnDeviceSash(wxSplitterEvent& event) {
    // The coupling flag governs only this direction: OnArchiveSash passes its position on without
    // asking for it.
    if (sashCoupled_)
        archiveSplitter_->SetSashPosition(event.GetSashPosition(), true);
    event.Skip();
}

void TransferPanel::OnArchiveSash(wxSplitterEvent& event) {
    // Before the device side has its own size, laying it out would give its
    // lists negative sizes; it takes the position when it is sized.
    const wxSize size = deviceSplitter_->GetClientSize();
    // The length is measured along the way the sash moves: the width for panes side by side, the
    // height for panes one above the other.
    const int length = deviceSplitter_->GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
    // The second argument says whether to lay out the panes at once. For a sash at 250, a side 600
    // long is laid out now, while one only 20 long just keeps the position for later.
    deviceSplitter_->SetSashPosition(event.GetSashPosition(), length > event.GetSashPosition());
    event.Skip();
}

// Lists ---------------------------------------------------------------------

void TransferPanel::OnListFocused(ListCtrl& list) { activeList_ = &list; }

bool TransferPanel::IsArchiveSide(const ListCtrl* list) const {
    // Whatever is not an archive list counts as the device side, a null pointer included.
    return list == archiveProjects_ || list == archiveScans_;
}

// Before any list has had the focus there is no active list, and that counts as no selection.
bool TransferPanel::HasSelection() const { return activeList_ && activeList_->GetSelectedItemCount() > 0; }

void TransferPanel::SelectAll() {
    if (!activeList_)
        return;
    // The busy cursor lasts until the method returns; a long list takes a while, as each change of
    // selection raises an event.
    wxBusyCursor busy;
    activeList_->SelectAll();
}

void TransferPanel::InvertSelection() {
    if (!activeList_)
        return;
    wxBusyCursor busy;
    activeList_->InvertSelection();
}

std::shared_ptr<Project> TransferPanel::FirstSelectedProject(ProjectListCtrl* list) const {
    // With nothing selected GetNextItem gives -1 and the result is whatever GetItem makes of that;
    // callers such as RefillProjectList test it for null.
    return list->GetItem(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void TransferPanel::RefillProjectList(ProjectContainer* container, ProjectListCtrl* list, ScanListCtrl* scans,
                                      const wxArrayString* select) {
    if (!container || !list)
        return;
    wxBusyCursor busy;
    // Nothing is painted until the matching Thaw, so the user does not see the list empty and
    // unsorted. Any new early return below would have to thaw it first.
    list->Freeze();
    // The paths must be read before ClearItems removes the rows. A caller that passes select
    // replaces the old selection with its own, for instance to have new items selected.
    const wxArrayString selected = select ? *select : SelectedPaths(*list);
    const auto first = FirstSelectedProject(list);
    // Taken from the old selection even when select is given, so the view goes back to where the
    // user was.
    const wxString firstPath = first ? first->GetPath() : wxString();
    list->ClearItems();
    // The scans belong to the old selection. If FillRows selects exactly one project again, the
    // selection event brings its scans back.
    if (scans)
        scans->ClearItems();
    FillRows(*list, container->GetProjects(), cutPaths_, selected, firstPath);
    // A project whose folder went is listed no more, nor shown below.
    ShowSelectedProjectInfo(list);
    // Listeners are told before the sort, so they can rely on the rows that are there but not on
    // their order.
    NotifyListeners(&Listener::OnContentChanged);
    list->Resort();
    list->FitColumns();
    list->Thaw();
    // Searched by path, since sorting has moved the rows; a project that is no longer listed
    // matches nothing and the view stays at the top.
    ScrollToRow(*list, firstPath, [&](long row) {
        const auto project = list->GetItem(row);
        return project && list->HasPath(*project, firstPath);
    });
}

std::shared_ptr<Project> TransferPanel::RefillScanList(const std::shared_ptr<Project>& project,
                                                       ScanListCtrl* list, const wxArrayString* select) {
    if (!project || !list)
        return project;
    wxBusyCursor busy;
    list->Freeze();
    const wxArrayString selected = select ? *select : SelectedPaths(*list);
    const auto first = list->GetItem(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    const wxString firstPath = first ? first->GetFullPath() : wxString();
    // The tooltip describes a row that is about to go; only the archive list has one.
    if (list == archiveScans_)
        ClearArchiveToolTip();
    list->ClearItems();
    std::vector<std::shared_ptr<Scan>> scans;
    // The project gives out its scans one at a time, while FillRows wants them in one vector.
    for (int index = 0; index < project->GetScanCount(); ++index)
        scans.push_back(project->GetScanAt(index));
    FillRows(*list, scans, cutPaths_, selected, firstPath);
    NotifyListeners(&Listener::OnContentChanged);
    LoadPreviewIcons(list);
    list->Resort();
    list->FitColumns();
    list->Thaw();
    ScrollToRow(*list, firstPath, [&](long row) {
        const auto scan = list->GetItem(row);
        return scan && list->HasPath(*scan, firstPath);
    });
    return project;
}

void TransferPanel::LoadPreviewIcons(ScanListCtrl* list) {
    // Must follow the same numbering as the image lists set up in CreateControls.
    const int side = list == deviceScans_ ? 0 : 1;
    wxImageList& small = *smallImages_[side];
    wxImageList& normal = *normalImages_[side];
    list->Freeze();
    // Both lists are emptied together; otherwise the pictures of the last project would pile up
    // and the two could get out of step.
    small.RemoveAll();
    normal.RemoveAll();
    const auto add = [&](const wxImage& image) {
        small.Add(wxBitmap(image.Scale(32, 32, wxIMAGE_QUALITY_HIGH)));
        normal.Add(wxBitmap(image.Scale(96, 96, wxIMAGE_QUALITY_HIGH)));
        // Each picture goes into both lists, so one index serves the small and the large view. The
        // two stock pictures take 0 and 1, and the first scan with its own preview gets 2.
        return small.GetImageCount() - 1;
    };
    const auto addResource = [&](const char* name) {
        const wxImage image = GetResourceImage(name);
        // A missing resource is replaced by an empty picture, so that an index always exists for
        // it.
        return add(image.IsOk() ? image : wxImage(96, 96, true));
    };
    // The cross is for files that do not open; older scans carry no
    // preview and show the plain picture.
    const int invalid = addResource(InvalidPreviewPicture);
    const int plain = addResource(ScanPicture);
    for (long row = 0; row < list->GetItemCount(); ++row) {
        const auto scan = list->GetItem(row);
        const Icon* icon = scan ? &scan->GetIcon() : nullptr;
        // Three cases in this order: a usable preview of its own, the plain picture for a readable
        // scan without one, and the cross for the rest, which includes a row without a scan.
        list->SetItemImage(row, icon && icon->IsOk()         ? add(*icon)
                                : scan && scan->IsReadable() ? plain
                                                             : invalid);
    }
    list->Thaw();
}

void TransferPanel::UpdateItemTexts(ListCtrl* list) {
    // Texts matter only in report view with the columns set up: scan lists have four and project
    // lists six, so three or fewer means they are not there yet.
    if (list->GetColumnCount() <= 3 || !list->InReportView())
        return;
    list->Freeze();
    for (long row = 0; row < list->GetItemCount(); ++row) {
        // The cast needs no check at run time, because the comparison with the two project lists
        // already settles the type.
        if (list == deviceProjects_ || list == archiveProjects_)
            static_cast<ProjectListCtrl*>(list)->UpdateItem(row);
        else
            static_cast<ScanListCtrl*>(list)->UpdateItem(row);
    }
    list->FitColumns();
    list->Thaw();
}

void TransferPanel::SetLargePreviews(bool large) {
    // Only the scan lists change their view; the project lists always stay in report view.
    for (ScanListCtrl* list : {deviceScans_, archiveScans_})
        list->SetViewStyle(large ? wxLC_ICON : wxLC_REPORT);
    if (large)
        return;
    // Back in report view the columns come back with their widths and texts.
    for (ListCtrl* list : AllLists())
        list->ApplyColumnWidths();
    UpdateItemTexts(deviceScans_);
    UpdateItemTexts(archiveScans_);
}

// The archive list can answer for both, as SetLargePreviews switches the two together.
bool TransferPanel::HasLargePreviews() const { return !archiveScans_->InReportView(); }

void TransferPanel::RefreshArchiveScans() {
    // Without a selected project there are no scans to refresh. Otherwise the present rows get new
    // pictures and texts without being rebuilt, so selection and order stay.
    if (!FirstSelectedProject(archiveProjects_))
        return;
    LoadPreviewIcons(archiveScans_);
    UpdateItemTexts(archiveScans_);
}

void TransferPanel::ShowSelectedProjectInfo(ProjectListCtrl* list) {
    TransferProjectInfo* info = list == archiveProjects_ ? archiveInfo_ : deviceInfo_;
    // The details belong to exactly one project; with none or several selected the info gets null.
    info->SetProject(list->GetSelectedItemCount() == 1 ? FirstSelectedProject(list) : nullptr);
}

void TransferPanel::OnProjectSelected(wxListEvent& event) {
    const bool archive = event.GetId() == kArchiveProjectsId;
    ProjectListCtrl* list = archive ? archiveProjects_ : deviceProjects_;
    ScanListCtrl* scans = archive ? archiveScans_ : deviceScans_;
    TransferProjectInfo* info = archive ? archiveInfo_ : deviceInfo_;
    // Cleared before the count is known: once a second project is selected, the scans of the first
    // must not stay on view as if they belonged to both.
    scans->ClearItems();
    const auto project = list->GetItem(event.GetIndex());
    if (project && list->GetSelectedItemCount() == 1) {
        wxBusyCursor busy;
        const BusyMessage message(_("Loading scans..."), this);
        RefillScanList(project, scans);
        info->SetProject(project);
    } else {
        info->Clear();
    }
}

void TransferPanel::OnProjectDeselected(wxListEvent& event) {
    const bool archive = event.GetId() == kArchiveProjectsId;
    ProjectListCtrl* list = archive ? archiveProjects_ : deviceProjects_;
    ScanListCtrl* scans = archive ? archiveScans_ : deviceScans_;
    TransferProjectInfo* info = archive ? archiveInfo_ : deviceInfo_;
    // Going from two selected to one shows the project that is left, and going to none clears the
    // side. From three to two nothing is done, because the scans were already cleared when the
    // second project was selected.
    const int count = list->GetSelectedItemCount();
    if (count == 1) {
        const auto project = FirstSelectedProject(list);
        RefillScanList(project, scans);
        info->SetProject(project);
    } else if (count == 0) {
        info->Clear();
        scans->ClearItems();
    }
}

void TransferPanel::OnColumnClick(wxListEvent& event) {
    const int column = event.GetColumn();
    // The handler serves all lists, so the type of the sender decides which comparison is used.
    if (auto* projects = dynamic_cast<ProjectListCtrl*>(event.GetEventObject())) {
        // Descending order turns the comparison round: a result of -1 becomes 1 and the two rows
        // change places.
        const int sign = projects->IsAscending() ? 1 : -1;
        projects->SortRows(
            [&](const auto& a, const auto& b) { return sign * CompareProjects(a, b, column); });
    } else if (auto* scans = dynamic_cast<ScanListCtrl*>(event.GetEventObject())) {
        const int sign = scans->IsAscending() ? 1 : -1;
        scans->SortRows([&](const auto& a, const auto& b) { return sign * CompareScans(a, b, column); });
    }
}

void TransferPanel::OnColumnEndDrag(wxListEvent& event) {
    auto* list = dynamic_cast<ListCtrl*>(event.GetEventObject());
    const int column = event.GetColumn();
    // The list is tested first because the other conditions use it; a column index outside the
    // list, such as -1, is ignored.
    if (!list || column < 0 || column >= list->GetColumnCount() ||
        list->GetColumnWidth(column) >= kMinColumnWidth)
        return;
    // A column dragged to 40 is set to 100 and stored with that width, while one left at 100 or
    // more is not touched.
    list->SetColumnWidth(column, kMinColumnWidth);
    list->StoreColumnWidths();
    event.Veto();
}

void TransferPanel::OnListKeyDown(wxKeyEvent& event) {
    // The lists hand Tab to a navigation that GTK never answers, which would
    // keep the focus in them.
    if (IsTabKey(event) && MoveFocusAlongTabCycle(!event.ShiftDown()))
        return;
    const int key = event.GetKeyCode();
    // The modifiers are compared as a whole, so Ctrl+Shift+A does not count as select all.
    if (activeList_ && (key == 'a' || key == 'A') && event.GetModifiers() == wxMOD_CONTROL)
        activeList_->SelectAll();
    if (key == WXK_ESCAPE)
        CancelCut();
    // Apart from a Tab that moved the focus, each key goes on to the list, so arrows and typing
    // keep working.
    event.Skip();
}

std::vector<wxWindow*> TransferPanel::TabCycle() const {
    // Hidden and disabled controls are listed too, and an entry may be null;
    // MoveFocusAlongTabCycle sorts out which can take the focus.
    std::vector<wxWindow*> cycle = {deviceChoice_, archiveCombo_, FindWindow(kBrowseId), deviceProjects_,
                                    deviceScans_};
    for (int id = kFirstCopyButtonId; id <= kLastCopyButtonId; ++id)
        cycle.push_back(buttonPanel_->FindWindow(id));
    cycle.push_back(archiveProjects_);
    cycle.push_back(archiveScans_);
    return cycle;
}

bool TransferPanel::IsTabKey(const wxKeyEvent& event) const {
    // Shift is let through on purpose, since it gives the direction; with Ctrl or Alt the key is
    // left to others.
    if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown())
        return false;
    // A name being edited in a list keeps its keys.
    for (const ListCtrl* list : AllLists())
        if (list->GetEditControl())
            return false;
    return true;
}

bool TransferPanel::MoveFocusAlongTabCycle(bool forward) {
    const std::vector<wxWindow*> cycle = TabCycle();
    std::vector<bool> reachable;
    int current = -1;
    wxWindow* focus = FindFocus();
    for (size_t index = 0; index < cycle.size(); ++index) {
        wxWindow* window = cycle[index];
        // Kept index for index with the cycle. IsShownOnScreen also looks at the parents, so the
        // lists of a hidden device side are passed over.
        reachable.push_back(window && window->IsShownOnScreen() && window->IsEnabled());
        // The focus may sit in an inner window of a control, such as the text field of the combo
        // box, so descendants count as the control. If the focus is elsewhere, current stays -1.
        if (window && focus && (focus == window || window->IsDescendant(focus)))
            current = static_cast<int>(index);
    }
    const int next = NextInTabCycle(reachable, current, forward);
    // A negative index means that nothing can take the focus; false tells the callers to let the
    // key go its normal way.
    if (next < 0)
        return false;
    cycle[static_cast<size_t>(next)]->SetFocus();
    return true;
}

void TransferPanel::OnTabKey(wxKeyEvent& event) {
    // Skip passes the key on only when it was not used here; a handled Tab ends at this point, so
    // the focus moves one step and not two.
    if (!IsTabKey(event) || !MoveFocusAlongTabCycle(!event.ShiftDown()))
        event.Skip();
}

void TransferPanel::OnTimer(wxTimerEvent& event) {
    // One event table entry catches both timers, and the id each got in the constructor tells them
    // apart.
    if (event.GetId() == toolTipTimer_.GetId()) {
        archiveScans_->SetToolTip(toolTipText_);
    } else if (event.GetId() == refreshTimer_.GetId() && activeList_) {
        // Only the side last worked in is refilled, and nothing happens before a list has become
        // active.
        if (IsArchiveSide(activeList_))
            RefillProjectList(&archiveContainer_, archiveProjects_, archiveScans_);
        else
            RefillProjectList(&deviceContainer_, deviceProjects_, deviceScans_);
    }
}

// Settings ------------------------------------------------------------------

void TransferPanel::LoadSettings(AppConfig& config) {
    // The combo box is also rebuilt when nothing could be loaded but the list already has entries.
    if (config.LoadRecentList("ArchiveList", recentArchives_) || recentArchives_.GetCount() > 0)
        RebuildArchiveCombo();
    // A missing key leaves the mode the list was made with, which is what
    // closing writes back unchanged.
    bool large = HasLargePreviews();
    if (config.ReadConfigBool("LargePreviews", large))
        SetLargePreviews(large);
    wxString path;
    // Only a folder that was set can have vanished; a first start without one
    // takes the default quietly.
    const bool stored = config.ReadConfigString("ArchivePath", path) && !path.empty();
    // An empty path also counts as a missing folder. On a first start the default is read, created
    // with its parent folders if needed, and no message appears; a stored folder that has gone
    // leads to the same default, but with the warning.
    if (!wxDirExists(path)) {
        config.ReadConfigString("DefaultArchivePath", path);
        if (!path.empty() && !wxDirExists(path))
            wxFileName::Mkdir(path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (stored)
            App::ShowMessage(_("Archive folder does not exist anymore.\nDefault archive folder used."),
                             wxOK | wxICON_WARNING | wxCENTRE, this);
    }
    // A folder that could not be made (its drive is gone) leaves the archive
    // side empty rather than failing a second time.
    if (!path.empty() && wxDirExists(path)) {
        // SetArchivePath is given no path, so the text of the combo box has to be set before the
        // call.
        archiveCombo_->SetValue(path);
        SetArchivePath();
    }
    wxString project;
    if (config.ReadConfigString("SelectedArchiveProject", project))
        SelectArchiveProjectByName(project);
    config.ReadConfigBool("MakeBackupOnScanOverwrite", backup_);
    config.ReadConfigBool("EmbedRawScanFile", EmbedRawScanFile);
    for (ListCtrl* list : AllLists())
        list->LoadLayout(config.UserStore());
}

void TransferPanel::SaveSettings(AppConfig& config) {
    // Writes the path in use, not the text of the combo box, which may hold something typed but
    // not yet accepted.
    config.WriteConfigString("ArchivePath", archivePath_);
    config.SaveRecentList("ArchiveList", recentArchives_);
    config.WriteConfigString("SelectedArchiveProject", SelectedArchiveProjectName());
    config.WriteConfigBool("MakeBackupOnScanOverwrite", backup_);
    config.WriteConfigBool("EmbedRawScanFile", EmbedRawScanFile);
    config.WriteConfigBool("LargePreviews", HasLargePreviews());
    for (ListCtrl* list : AllLists()) {
        // Takes the widths from the control first, so that SaveLayout writes what the user sees
        // now.
        list->StoreColumnWidths();
        list->SaveLayout(config.UserStore());
    }
}

wxString TransferPanel::SelectedArchiveProjectName() const {
    const long row = archiveProjects_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // Only the first selected project is remembered, by the text of its name column; without a
    // selection the name is empty.
    return row < 0 ? wxString() : archiveProjects_->GetItemText(row, 0);
}

void TransferPanel::SelectArchiveProjectByName(const wxString& name) {
    // If several rows show the name, the first is taken; if none does, the selection stays as it
    // was.
    for (long row = 0; row < archiveProjects_->GetItemCount(); ++row)
        if (archiveProjects_->GetItemText(row, 0) == name) {
            // Focus is set along with the selection, so that the arrow keys go on from this row.
            archiveProjects_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            archiveProjects_->EnsureVisible(row);
            return;
        }
}
