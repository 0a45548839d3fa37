/*
 * Shows the model's annotations or drill holes as a table with a tool bar, and keeps the selected
 * row and the model's cursor together. One set of handlers serves both pages; a MarkerKind
 * supplies the ids, texts and model functions in which they differ. The delete and edit tools act
 * on the marker at the cursor, while the rows are rebuilt only when the model or the unit system
 * reports a change. Selecting a row moves the cursor and a cursor move selects a row; following_
 * keeps the second from setting off the first.
 */
#include "pc/workspace/PropertiesMarkers.h"

#include "base/model/Model.h"
#include "pc/workspace/MarkerEditDialog.h"
#include "pc/wx/GuiHelpers.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

wxIMPLEMENT_ABSTRACT_CLASS(PropertiesMarkers, PropertiesFrame);
wxIMPLEMENT_DYNAMIC_CLASS(PropertiesAnnotations, PropertiesMarkers);
wxIMPLEMENT_DYNAMIC_CLASS(PropertiesDrillHoles, PropertiesMarkers);

// What tells the two pages apart.
struct MarkerKind {
    // A marker record as the page reads it. Positions in mm.
    struct Record {
        // The list ends at the first record for which this is false.
        bool placed = false;
        std::array<double, 3> position{};
        std::string text; // UTF-8
    };

    const char* name; // the marker label's first word
    // All of one type, so a swapped pair in the tables below still compiles; keep their order.
    int toolBarId, addId, deleteId, deleteAllId, editId, listId;
    // Same order as the tools array in CreateControls, which pairs them by index.
    std::array<const char*, 4> toolTips; // add, delete, delete all, edit
    bool withZ; // the Z column, the cursor's Z, the distance in depth and several selected rows
    // The model change that makes OnModelChanged rebuild this page's rows.
    int changeType;
    // These member pointers are called on the single Model instance, so the handlers need no
    // branch on the kind of marker.
    void (ModelBase::*addAtCursor)();
    void (ModelBase::*removeAtCursor)();
    void (ModelBase::*removeAll)();
    bool (ModelBase::*isAtCursor)() const;
    // Compared with MaxPlacedMarkers to decide whether another marker may be added; count below
    // bounds the walk over the records instead.
    int (ModelBase::*placedCount)() const;
    int (ModelBase::*count)() const;
    // A result equal to count or above it is taken as no marker at the cursor.
    int (ModelBase::*findAtCursor)() const;
    void (ModelBase::*updateMarkers)(bool);
    // Nothing for an index that names no record.
    std::optional<Record> (*read)(const ModelBase&, int);
    // The index must name an existing record; EditMarker makes sure of it with read before it
    // calls this.
    void (*fill)(MarkerEditDialog&, const wxString&, const ModelBase&, int);
    void (*apply)(const MarkerEditDialog&, ModelBase&, int);
};

namespace {

using MarkerRecord = MarkerKind::Record;

// Copies the record out, so that the callers hold no pointer into the model.
std::optional<MarkerRecord> ReadAnnotation(const ModelBase& model, int index) {
    const AnnotationItem* item = model.GetAnnotation(index);
    if (!item)
        return std::nullopt;
    MarkerRecord record{item->HasPosition(), {}, item->GetAnnotation()};
    item->GetPosition(record.position[0], record.position[1], record.position[2]);
    return record;
}

// A drill hole gives only X and Y; the third coordinate keeps the 0 it was initialised with, and
// no Z column shows it.
std::optional<MarkerRecord> ReadDrillhole(const ModelBase& model, int index) {
    const DrillHole* item = model.GetDrillhole(index);
    if (!item)
        return std::nullopt;
    MarkerRecord record{item->HasPosition(), {}, item->GetAnnotation()};
    item->GetPosition(record.position[0], record.position[1]);
    return record;
}

// Dereferences without a test, relying on the read that EditMarker does just before.
void FillAnnotation(MarkerEditDialog& dialog, const wxString& label, const ModelBase& model, int index) {
    dialog.SetAnnotation(label, *model.GetAnnotation(index));
}

void FillDrillhole(MarkerEditDialog& dialog, const wxString& label, const ModelBase& model, int index) {
    dialog.SetDrillhole(label, *model.GetDrillhole(index));
}

// The record is looked up again after the dialog: the pointer it had before
// is not kept across the modal loop.
void ApplyAnnotation(const MarkerEditDialog& dialog, ModelBase& model, int index) {
    if (AnnotationItem* item = model.GetAnnotation(index))
        dialog.ApplyToAnnotation(*item);
}

void ApplyDrillhole(const MarkerEditDialog& dialog, ModelBase& model, int index) {
    if (DrillHole* item = model.GetDrillhole(index))
        dialog.ApplyToDrillhole(*item);
}

// The first line of a text of several lines, marked as cut.
wxString ListText(const std::string& utf8) {
    const wxString text = wxString::FromUTF8(utf8);
    // "Crack" followed by a line break and "north side" becomes "Crack...", while a text of one
    // line is returned whole.
    return text.Find('\n') == wxNOT_FOUND ? text : text.BeforeFirst('\n') + "...";
}

long FirstSelected(const wxListCtrl& list) {
    // Starting from -1 includes row 0 in the search; the result is -1 when nothing is selected.
    return list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// The heading and the cells draw a margin on both sides of their text.
constexpr int ColumnMargin = 12;

// Wide enough for the column's heading and each of its cells in the list's
// font: a heading with its unit ("X [mm]") and a four-digit signed value.
int FittingColumnWidth(const wxListCtrl& list, int column) {
    wxListItem heading;
    // The mask names the fields GetColumn is to fill in; without it the heading's text would not
    // be fetched.
    heading.SetMask(wxLIST_MASK_TEXT);
    list.GetColumn(column, heading);
    // The heading sets the minimum, so an empty list still gets readable columns. With a heading
    // 48 pixels wide and cells of at most 40, the column becomes 48 + 12 = 60.
    int widest = list.GetTextExtent(heading.GetText()).GetWidth();
    for (long row = 0; row < list.GetItemCount(); ++row)
        widest = std::max(widest, list.GetTextExtent(list.GetItemText(row, column)).GetWidth());
    return widest + ColumnMargin;
}

// The display quantities of the columns, made afresh for every refresh.
struct ColumnUnits {
    // The units are declared before the quantities because members are constructed in this order
    // and the quantities take the units' addresses.
    UnitsSelector::Unit millimetre = UnitsSelector::Unit::Millimeter(0);
    UnitsSelector::Unit inch = UnitsSelector::Unit::Inch(1);
    UnitsSelector::Unit metre = UnitsSelector::Unit::Meter(3);
    UnitsSelector::Unit foot = UnitsSelector::Unit::Foot(2);
    UnitsSelector::Quantity small{0.0, &millimetre, &inch};
    UnitsSelector::Quantity large{0.0, &metre, &foot};

    ColumnUnits() = default;
    // Not copyable: the quantities were given the addresses of the units in this very object.
    ColumnUnits(const ColumnUnits&) = delete;
    ColumnUnits& operator=(const ColumnUnits&) = delete;
    // Column 1 is X, 2 is Y, 3 is Z.
    UnitsSelector::Quantity& Of(int column) {
        // Only X changes scale, and only in a quick scan: there column 1 is shown in metres or
        // feet, while columns 2 and 3 stay in millimetres or inches.
        return column == 1 && Model::GetInstance()->IsQuickScan() ? large : small;
    }
};

using A = PropertiesAnnotations;
using D = PropertiesDrillHoles;
using M = ModelBase;

// The values are matched to MarkerKind's fields by position alone. wxTRANSLATE merely marks the
// tool tips for the message catalogue; CreateControls looks up the translation when it adds each
// tool.
const MarkerKind AnnotationKind{
    "Annotation",
    A::ID_TOOLBAR,
    A::ID_ADD,
    A::ID_DELETE,
    A::ID_DELETE_ALL,
    A::ID_EDIT,
    A::ID_LIST,
    {wxTRANSLATE("Add an annotation at current cursor position"), wxTRANSLATE("Delete selected annotation"),
     wxTRANSLATE("Delete all annotations"), wxTRANSLATE("Edit selected annotation")},
    true,
    ModelBase::Annotations,
    &M::AddAnnotationAtCursor,
    &M::RemoveAnnotationAtCursor,
    &M::RemoveAllAnnotations,
    &M::IsAnnotationAtCursor,
    &M::GetPlacedAnnotationCount,
    &M::GetAnnotationCount,
    &M::FindAnnotationAtCursor,
    &M::UpdateAnnotationMarkers,
    ReadAnnotation,
    FillAnnotation,
    ApplyAnnotation};

// Without Z the page has two coordinate columns, allows one selected row and leaves the cursor's Z
// alone when a row is selected.
const MarkerKind DrillholeKind{
    "Drillhole",
    D::ID_TOOLBAR,
    D::ID_ADD,
    D::ID_DELETE,
    D::ID_DELETE_ALL,
    D::ID_EDIT,
    D::ID_LIST,
    {wxTRANSLATE("Add a drill hole at current cursor position"), wxTRANSLATE("Delete selected drill hole"),
     wxTRANSLATE("Delete all drill holes"), wxTRANSLATE("Edit selected drill hole")},
    false,
    ModelBase::Drillholes,
    &M::AddDrillholeAtCursor,
    &M::RemoveDrillholeAtCursor,
    &M::RemoveAllDrillholes,
    &M::IsDrillholeAtCursor,
    &M::GetPlacedDrillholeCount,
    &M::GetDrillholeCount,
    &M::FindDrillholeAtCursor,
    &M::UpdateDrillholeMarkers,
    ReadDrillhole,
    FillDrillhole,
    ApplyDrillhole};

constexpr int MaxPlacedMarkers = 20;

} // namespace

bool PropertiesMarkers::CreatePage(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                   const wxSize& size, long style) {
    PropertiesFrame::Create(parent, id, position, size, style);
    CreateControls();
    return true;
}

// Builds the tool bar above the list and connects the handlers. The headings start without units;
// UpdateColumnHeaders adds them at the first full model change or change of units.
void PropertiesMarkers::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    toolBar_ =
        new wxToolBar(this, kind_.toolBarId, wxDefaultPosition, wxDefaultSize, wxTB_FLAT | wxTB_HORIZONTAL);
    const std::array<std::pair<int, const char*>, 4> tools{{{kind_.addId, "res/tb_add.png"},
                                                            {kind_.deleteId, "res/tb_delete.png"},
                                                            {kind_.deleteAllId, "res/tb_delete_all.png"},
                                                            {kind_.editId, "res/tb_edit.png"}}};
    for (std::size_t i = 0; i < tools.size(); ++i) {
        wxBitmap image = GetResourceBitmap(tools[i].second);
        // The toolkit takes no tool without a bitmap: a picture that cannot
        // be read leaves an empty place.
        if (!image.IsOk()) {
            wxImage empty(16, 16);
            // InitAlpha makes the image opaque, so the alpha values are then set to 0 to make all
            // 16 by 16 pixels transparent.
            empty.InitAlpha();
            std::fill_n(empty.GetAlpha(), 16 * 16, 0);
            image = wxBitmap(empty);
        }
        toolBar_->AddTool(tools[i].first, wxEmptyString, image, wxNullBitmap, wxITEM_NORMAL,
                          wxGetTranslation(kind_.toolTips[i]));
    }
    // Has to follow the last AddTool, as the tools only take effect on the bar here.
    toolBar_->Realize();
    top->Add(toolBar_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    const long selection = kind_.withZ ? 0 : wxLC_SINGLE_SEL;
    list_ = new wxListCtrl(this, kind_.listId, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | selection);
    top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    // Bound on the list itself because mouse events, unlike the list's selection event, do not
    // travel up to the page.
    list_->Bind(wxEVT_LEFT_DCLICK, &PropertiesMarkers::OnListDoubleClick, this);

    // UpdateList and UpdateColumnHeaders address the columns by number: 0 is the row number, the
    // axes start at 1, and the text is column 4 with Z or 3 without.
    list_->AppendColumn("#", wxLIST_FORMAT_LEFT, 20);
    list_->AppendColumn(_("X"), wxLIST_FORMAT_LEFT, 50);
    list_->AppendColumn(_("Y"), wxLIST_FORMAT_LEFT, 50);
    if (kind_.withZ)
        list_->AppendColumn(_("Z"), wxLIST_FORMAT_LEFT, 50);
    list_->AppendColumn(_("Annotation"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);

    Bind(wxEVT_TOOL, &PropertiesMarkers::OnAdd, this, kind_.addId);
    Bind(wxEVT_TOOL, &PropertiesMarkers::OnDelete, this, kind_.deleteId);
    Bind(wxEVT_TOOL, &PropertiesMarkers::OnDeleteAll, this, kind_.deleteAllId);
    Bind(wxEVT_TOOL, &PropertiesMarkers::OnEdit, this, kind_.editId);
    Bind(wxEVT_UPDATE_UI, &PropertiesMarkers::OnUpdateAdd, this, kind_.addId);
    Bind(wxEVT_UPDATE_UI, &PropertiesMarkers::OnUpdateAtCursor, this, kind_.deleteId);
    Bind(wxEVT_UPDATE_UI, &PropertiesMarkers::OnUpdateDeleteAll, this, kind_.deleteAllId);
    Bind(wxEVT_UPDATE_UI, &PropertiesMarkers::OnUpdateAtCursor, this, kind_.editId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &PropertiesMarkers::OnListItemSelected, this, kind_.listId);
    // Bound to the page's own id, so the answer enables or disables the page as a whole, its tools
    // and list included.
    Bind(wxEVT_UPDATE_UI, &PropertiesMarkers::OnUpdatePage, this, GetId());

    // Comes last because model changes can arrive from here on, and their handler uses list_.
    Init();
}

// The toolkit reports a selection made here as if the user had made it; the
// page follows the cursor then and must not move it. The keyboard stays where
// it is: the page selects after the model's and the units' changes, and a
// field that lost it would take its text once more, in the new unit.
void PropertiesMarkers::SelectRow(long row) {
    // Callers may pass -1 or a row that has since vanished; both are ignored.
    if (row < 0 || row >= list_->GetItemCount())
        return;
    constexpr long State = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // The earlier value is put back rather than false, so that a nested call does not end the
    // outer one's protection.
    const bool following = following_;
    following_ = true;
    list_->SetItemState(row, State, State);
    following_ = following;
}

wxString PropertiesMarkers::GetMarkerLabel(int index) const {
    // Indices count from 0 and labels from 1: index 0 of the annotations is "Annotation #1".
    return wxString::Format("%s #%d", kind_.name, index + 1);
}

void PropertiesMarkers::UpdateColumnHeaders() {
    ColumnUnits units;
    const std::array<wxString, 3> axes{_("X"), _("Y"), _("Z")};
    const int columns = kind_.withZ ? 3 : 2;
    for (int column = 1; column <= columns; ++column) {
        wxListItem heading;
        // With only the text in the mask, SetColumn leaves the column's width and alignment as
        // they are.
        heading.SetMask(wxLIST_MASK_TEXT);
        heading.SetText(axes[column - 1] + " " + UnitLabel(units.Of(column)));
        list_->SetColumn(column, heading);
    }
}

// Rebuilds all rows from the model, then fits the widths, then restores a selection. The widths
// depend on the finished cells and on the headings, so callers that change the headings do that
// first.
void PropertiesMarkers::UpdateList() {
    const ModelBase* model = Model::GetInstance();
    ColumnUnits units;
    const int axes = kind_.withZ ? 3 : 2;
    const int textColumn = axes + 1;

    list_->Freeze();
    // Has to be read before the rows are deleted, which loses the selection.
    const long remembered = FirstSelected(*list_);
    list_->DeleteAllItems();
    const int count = (model->*kind_.count)();
    for (int i = 0; i < count; ++i) {
        const std::optional<MarkerRecord> record = kind_.read(*model, i);
        // Stopping here instead of skipping the record keeps row i equal to record i, which
        // OnListItemSelected and OnListDoubleClick rely on.
        if (!record || !record->placed)
            break;
        const long row =
            list_->InsertItem(list_->GetItemCount(), wxString::Format("%d", list_->GetItemCount() + 1));
        // Positions are in millimetres and are handed to the quantity in metres: 2500 becomes 2.5.
        // Axis 0 goes to column 1, after the row number.
        for (int axis = 0; axis < axes; ++axis)
            list_->SetItem(row, axis + 1,
                           FromUtf16(units.Of(axis + 1).Format(record->position[axis] / 1000.0)));
        list_->SetItem(row, textColumn, ListText(record->text));
    }
    for (int axis = 1; axis <= axes; ++axis)
        list_->SetColumnWidth(axis, FittingColumnWidth(*list_, axis));
    if (count != 0)
        list_->SetColumnWidth(0, wxLIST_AUTOSIZE);
    // The text column takes the rest of the row, but never less than its
    // heading and texts need.
    int others = 0;
    for (int column = 0; column < textColumn; ++column)
        others += list_->GetColumnWidth(column);
    // With 300 pixels of client width and 200 taken by the other columns, 100 are left; if the
    // texts need 130, the column gets 130 and the list scrolls sideways.
    list_->SetColumnWidth(textColumn, std::max(FittingColumnWidth(*list_, textColumn),
                                               list_->GetClientSize().GetWidth() - others));
    const int atCursor = (model->*kind_.findAtCursor)();
    // The marker at the cursor takes precedence over the earlier selection. If row 4 was
    // remembered and only rows 0 to 3 are left, SelectRow ignores it and nothing is selected.
    if (atCursor < count)
        SelectRow(atCursor);
    else if (remembered >= 0)
        SelectRow(remembered);
    list_->Thaw();
}

// A cursor move only shifts the selection, a change to this kind of marker rebuilds the rows, and
// a full change renews the headings as well. Other change types are ignored.
void PropertiesMarkers::OnModelChanged(int changeType) {
    if (changeType == ModelBase::CursorPosition) {
        const ModelBase* model = Model::GetInstance();
        const long atCursor = (model->*kind_.findAtCursor)();
        // With no marker at the cursor the selection stays as it was. The row count is tested too,
        // since the list may hold fewer rows than the model has records.
        if (atCursor >= (model->*kind_.count)() || atCursor >= list_->GetItemCount())
            return;
        const long selected = FirstSelected(*list_);
        if (atCursor == selected)
            return;
        constexpr long State = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
        // The annotation list allows several selected rows, so selecting the new one would not
        // clear the old one.
        list_->SetItemState(selected, 0, State);
        SelectRow(atCursor);
    } else if (changeType == kind_.changeType) {
        UpdateList();
    } else if (changeType == ModelBase::All) {
        UpdateColumnHeaders();
        UpdateList();
    }
}

// The cells hold formatted text, so they have to be written anew along with the headings; the
// headings go first because the column widths are fitted to them.
void PropertiesMarkers::OnUnitsChanged() {
    UpdateColumnHeaders();
    UpdateList();
}

// Edits one record in a modal dialog. An index without a record ends it before the dialog opens,
// and leaving the dialog other than by OK changes nothing.
void PropertiesMarkers::EditMarker(int index) {
    ModelBase* model = Model::GetInstance();
    if (!kind_.read(*model, index))
        return;
    const auto dialog = std::make_shared<MarkerEditDialog>(
        this, MarkerEditDialog::ID, _("Edit Marker"), wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    kind_.fill(*dialog, GetMarkerLabel(index), *model, index);
    if (dialog->ShowModal() != wxID_OK)
        return;
    kind_.apply(*dialog, *model, index);
    // Read again because the dialog may have changed the position; the cursor then moves to the
    // new X and Y, while its Z stays.
    if (const std::optional<MarkerRecord> record = kind_.read(*model, index)) {
        model->SetCursorX(record->position[0]);
        model->SetCursorY(record->position[1]);
    }
    (model->*kind_.updateMarkers)(true);
}

// Changes only the model and asks for a redraw; the new row appears when OnModelChanged rebuilds
// the list.
void PropertiesMarkers::OnAdd(wxCommandEvent& event) {
    ModelBase* model = Model::GetInstance();
    (model->*kind_.addAtCursor)();
    model->RequestRender();
    event.Skip();
}

// Goes by the cursor and not by the selected rows. A row the user selects brings the cursor to its
// marker, which is then the one removed.
void PropertiesMarkers::OnDelete(wxCommandEvent& event) {
    ModelBase* model = Model::GetInstance();
    (model->*kind_.removeAtCursor)();
    model->RequestRender();
    event.Skip();
}

void PropertiesMarkers::OnDeleteAll(wxCommandEvent& event) {
    ModelBase* model = Model::GetInstance();
    (model->*kind_.removeAll)();
    model->RequestRender();
    event.Skip();
}

void PropertiesMarkers::OnEdit(wxCommandEvent& event) {
    // With no marker at the cursor the index names no record, and EditMarker returns at once.
    EditMarker((Model::GetInstance()->*kind_.findAtCursor)());
    event.Skip();
}

void PropertiesMarkers::OnUpdateAdd(wxUpdateUIEvent& event) {
    const ModelBase* model = Model::GetInstance();
    // With 19 placed markers the tool is still enabled, with 20 it is not. A marker already at the
    // cursor also blocks adding another there.
    event.Enable((model->*kind_.placedCount)() < MaxPlacedMarkers && model->HasScanData() &&
                 !(model->*kind_.isAtCursor)());
}

// Serves both the delete and the edit tool, which need a marker at the cursor to work on.
void PropertiesMarkers::OnUpdateAtCursor(wxUpdateUIEvent& event) {
    event.Enable((Model::GetInstance()->*kind_.isAtCursor)());
}

void PropertiesMarkers::OnUpdateDeleteAll(wxUpdateUIEvent& event) {
    // Asks for the count of records, not of placed ones as the add tool does.
    event.Enable((Model::GetInstance()->*kind_.count)() != 0);
}

void PropertiesMarkers::OnUpdatePage(wxUpdateUIEvent& event) {
    const ModelBase* model = Model::GetInstance();
    event.Enable(model->Is2DRenderingEnabled() && model->EditsCanBeKept());
}

// Brings the cursor to the marker of the row the user selected. The row number serves directly as
// the record index, because UpdateList adds the rows in record order without gaps.
void PropertiesMarkers::OnListItemSelected(wxListEvent& event) {
    ModelBase* model = Model::GetInstance();
    const std::optional<MarkerRecord> record = kind_.read(*model, static_cast<int>(event.GetIndex()));
    // following_ is true while SelectRow makes the selection; moving the cursor then would answer
    // a cursor change with another one.
    if (!following_ && record && record->placed) {
        model->SetCursorX(record->position[0]);
        model->SetCursorY(record->position[1]);
        if (kind_.withZ)
            model->SetCursorZ(record->position[2]);
        model->RequestRender();
    }
    event.Skip();
}

void PropertiesMarkers::OnListDoubleClick(wxMouseEvent& event) {
    int flags = 0;
    // A double click beside the rows yields -1, for which EditMarker finds no record and does
    // nothing.
    EditMarker(static_cast<int>(list_->HitTest(event.GetPosition(), flags)));
    event.Skip();
}

PropertiesAnnotations::PropertiesAnnotations() : PropertiesMarkers(AnnotationKind) {}

// Delegating to the default constructor sets the marker kind before Create runs, which already
// reads it to build the tools and columns.
PropertiesAnnotations::PropertiesAnnotations(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& position, const wxSize& size, long style)
    : PropertiesAnnotations() {
    Create(parent, id, caption, position, size, style);
}

bool PropertiesAnnotations::Create(wxWindow* parent, wxWindowID id, const wxString& /*caption*/,
                                   const wxPoint& position, const wxSize& size, long style) {
    return CreatePage(parent, id, position, size, style);
}

// Leaves the page without a window; Create has to follow before it can be used.
PropertiesDrillHoles::PropertiesDrillHoles() : PropertiesMarkers(DrillholeKind) {}

PropertiesDrillHoles::PropertiesDrillHoles(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& position, const wxSize& size, long style)
    : PropertiesDrillHoles() {
    Create(parent, id, caption, position, size, style);
}

bool PropertiesDrillHoles::Create(wxWindow* parent, wxWindowID id, const wxString& /*caption*/,
                                  const wxPoint& position, const wxSize& size, long style) {
    return CreatePage(parent, id, position, size, style);
}
