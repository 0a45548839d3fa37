/*
 * Edits one marker's position and text, in display units on the screen and in millimetres inside.
 * SetAnnotation or SetDrillhole first copies a record into plain members; the init event then runs
 * UpdateControls, which turns those members into field values, bounds and units. On OK the pending
 * field text is committed, and the caller then has ApplyToAnnotation or ApplyToDrillhole write to
 * the record. The edited_ flags join the two halves: a field the user left alone gives back the
 * stored coordinate, not its rounded display.
 */
#include "pc/workspace/MarkerEditDialog.h"

#include "base/model/Model.h"
#include "base/scan/AnnotationItem.h"
#include "base/scan/DrillHole.h"
#include "common/UnitsSelector.h"
#include "pc/wx/SpinCtrlDbl.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/gbsizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(MarkerEditDialog, wxDialog);

wxBEGIN_EVENT_TABLE(MarkerEditDialog, wxDialog) EVT_INIT_DIALOG(MarkerEditDialog::OnInitDialog)
    wxEND_EVENT_TABLE()

        namespace {

    constexpr std::array<const char*, 3> AxisNames{"X", "Y", "Z"};

    // Halves away from zero, as std::round does.
    double OnGrid(double value, double increment) { return std::round(value / increment) * increment; }

    // The converter reads bytes, so the length passed is the number of code units times their
    // size. wxMBConvUTF16 takes the platform's own byte order, which is how char16_t lies in
    // memory.
    wxString FromUtf16(const std::u16string& text) {
        return wxString(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(),
                        text.size() * sizeof(char16_t));
    }

} // namespace

MarkerEditDialog::MarkerEditDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                   const wxPoint& position, const wxSize& size, long style) {
    Create(parent, id, caption, position, size, style);
}

// The native window must exist before CreateControls makes its children. Centring comes last
// because it reads the size that the sizer has just set.
bool MarkerEditDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                              const wxPoint& position, const wxSize& size, long style) {
    // The position and text fields are children of static boxes, so checks that stop at the
    // dialog's direct children would not reach them.
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    wxDialog::Create(parent, id, caption, position, size, style, wxDialogNameStr);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    CentreOverMainWindow();
    return true;
}

// Without a separate main window to measure against, plain centring is used.
void MarkerEditDialog::CentreOverMainWindow() {
    wxWindow* main = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr;
    if (!main || main == this) {
        Centre(wxBOTH);
        return;
    }
    const wxRect place = wxRect(GetSize()).CentreIn(main->GetScreenRect());
    // A window that lies on no display gives wxNOT_FOUND; the first display is used then.
    const int display = wxDisplay::GetFromWindow(main);
    // GetRight is the last column inside the area, hence the + 1 below: in an area 1920 wide from
    // 0, a dialog 600 wide starts at 1320 at most. The inner max keeps the upper limit from
    // dropping below the lower one, which std::clamp requires; a dialog larger than the area thus
    // starts at its left or top edge.
    const wxRect screen =
        wxDisplay(display == wxNOT_FOUND ? 0U : static_cast<unsigned>(display)).GetClientArea();
    // Whole on the screen when the main window reaches beyond it.
    Move(std::clamp(place.x, screen.x, std::max(screen.x, screen.GetRight() + 1 - place.width)),
         std::clamp(place.y, screen.y, std::max(screen.y, screen.GetBottom() + 1 - place.height)));
}

void MarkerEditDialog::CreateControls() {
    auto* grid = new wxGridBagSizer();
    grid->SetEmptyCellSize(wxSize(10, 20));
    SetSizer(grid);

    auto* positionBox = new wxStaticBoxSizer(wxHORIZONTAL, this, wxEmptyString);
    grid->Add(positionBox, wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    positionBox->Add(new wxStaticText(positionBox->GetStaticBox(), wxID_STATIC, wxEmptyString), 0,
                     wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Ids run on from ID_X in axis order, and OnSpinChanged subtracts ID_X to get the index back.
    // The range of 0 to 0 is a placeholder until UpdateControls sets the scan's bounds.
    for (int axis = 0; axis < 3; ++axis) {
        wxWindow* box = positionBox->GetStaticBox();
        if (axis > 0)
            positionBox->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        names_[axis] = new wxStaticText(box, wxID_STATIC, AxisNames[axis]);
        positionBox->Add(names_[axis], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        spins_[axis] = new wxSpinCtrlDbl(box, ID_X + axis, "0", wxDefaultPosition, wxDefaultSize,
                                         wxSP_ARROW_KEYS, 0, 0, 0, "wxSpinCtrlDbl");
        positionBox->Add(spins_[axis], 0, wxALL, 5);
        units_[axis] = new wxStaticText(box, wxID_STATIC, _("[mm]"));
        positionBox->Add(units_[axis], 0, wxALIGN_CENTER_VERTICAL, 0);
    }

    auto* textBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Annotation"));
    grid->Add(textBox, wxGBPosition(1, 0), wxDefaultSpan, wxEXPAND | wxALL, 5);
    text_ = new wxTextCtrl(textBox->GetStaticBox(), ID_TEXT, wxEmptyString, wxDefaultPosition,
                           wxSize(550, 130), wxTE_MULTILINE);
    textBox->Add(text_, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    grid->Add(buttons, wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Key events do not travel up to parent windows, so the handler is bound to the text control
    // itself.
    text_->Bind(wxEVT_KEY_DOWN, &MarkerEditDialog::OnTextKeyDown, this);
    Bind(wxEVT_COMMAND_SPINCTRL_UPDATED, &MarkerEditDialog::OnSpinChanged, this, ID_X, ID_Z);
}

// Touches no control, so it can run before the dialog is shown; the values reach the fields in
// UpdateControls. X and Y are always enabled, Z only when withZ is set.
void MarkerEditDialog::SetMarker(const wxString& label, const std::string& text,
                                 std::array<double, 3> position, bool withZ) {
    label_ = label;
    annotation_ = wxString::FromUTF8(text);
    position_ = position;
    for (int axis = 0; axis < 3; ++axis)
        axes_[axis].enabled = axis < 2 || withZ;
}

void MarkerEditDialog::SetAnnotation(const wxString& label, const AnnotationItem& annotation) {
    std::array<double, 3> position{};
    annotation.GetPosition(position[0], position[1], position[2]);
    SetMarker(label, annotation.GetAnnotation(), position, true);
}

void MarkerEditDialog::SetDrillhole(const wxString& label, const DrillHole& drillhole) {
    std::array<double, 3> position{};
    // Only X and Y are read; Z stays 0 and its field is disabled.
    drillhole.GetPosition(position[0], position[1]);
    SetMarker(label, drillhole.GetAnnotation(), position, false);
}

void MarkerEditDialog::OnInitDialog(wxInitDialogEvent& event) {
    // Skipping lets the base class handle the event as well.
    event.Skip();
    UpdateControls();
}

void MarkerEditDialog::UpdateControls() {
    const ModelBase* model = Model::GetInstance();
    const bool imperial = UnitsSelector::GetInstance().GetUnitSystem() != UnitsSelector::Metric;
    const bool quick = model->IsQuickScan();
    const UnitsSelector::Unit millimetre = UnitsSelector::Unit::Millimeter(0);
    const UnitsSelector::Unit inch = UnitsSelector::Unit::Inch(1);
    const UnitsSelector::Unit metre = UnitsSelector::Unit::Meter(3);
    const UnitsSelector::Unit foot = UnitsSelector::Unit::Foot(3);
    // A quantity refers to its two units by address, so the units must live as long as it does.
    const UnitsSelector::Quantity small(0.0, &millimetre, &inch);
    const UnitsSelector::Quantity large(0.0, &metre, &foot);

    double bounds[6];
    model->GetVisibleBounds(bounds);
    bounded_ = model->HasScanData();

    for (int index = 0; index < 3; ++index) {
        Axis& axis = axes_[index];
        // Only the X axis of a quick scan is shown in metres or feet.
        const bool longAxis = index == 0 && quick;
        const UnitsSelector::Quantity& quantity = longAxis ? large : small;
        if (longAxis) {
            // The step is the same length as on the short axes: 0.001 m is 1 mm, and 0.1 / 12 ft
            // is a tenth of an inch.
            axis.increment = imperial ? 0.1 / 12.0 : 0.001;
            axis.format = "%.3f";
        } else {
            axis.increment = imperial ? 0.1 : 1.0;
            axis.format = imperial ? "%.1f" : "%.0f";
        }
        // The factor is the unit's length in metres, so an inch gives 25.4 here.
        axis.mmPerUnit = quantity.GetActiveUnit()->factor * 1000.0;
        // Bounds come as a lower and upper pair per axis: X in 0 and 1, Y in 2 and 3, Z in 4 and
        // 5.
        axis.lower = axis.enabled ? bounds[2 * index] : 0.0;
        axis.upper = axis.enabled ? bounds[2 * index + 1] : 0.0;
        const double mm = axis.enabled && !std::isnan(position_[index]) ? position_[index] : 0.0;
        // With inches, 100 mm is 3.937 and shows as 3.9, which would read back as 99.06 mm. A
        // missing coordinate shows as 0.
        const double initial = OnGrid(mm / axis.mmPerUnit, axis.increment);

        names_[index]->SetLabel(wxString(AxisNames[index]) + ":");
        units_[index]->SetLabel(FromUtf16(quantity.GetUnitName()));
        wxSpinCtrlDbl* spin = spins_[index];
        if (bounded_)
            spin->SetParams(initial, axis.lower / axis.mmPerUnit, axis.upper / axis.mmPerUnit, axis.increment,
                            -1, wxSpinCtrlDbl::Notation::General);
        spin->SetFormat(axis.format);
        // Without scan data there are no bounds to place a marker in: the
        // position stays as it is and only the text is edited.
        const bool editable = axis.enabled && bounded_;
        names_[index]->Enable(axis.enabled);
        units_[index]->Enable(axis.enabled);
        spin->Enable(editable);
    }
    // Filling the fields was no edit of the user's.
    edited_ = {};
    SetTitle(label_);
    text_->SetValue(annotation_);
    Fit();
}

void MarkerEditDialog::OnSpinChanged(wxSpinEvent& event) {
    edited_[event.GetId() - ID_X] = true;
    event.Skip();
}

// The standard OK handling calls this before the dialog closes, so the Apply methods read
// committed values.
bool MarkerEditDialog::TransferDataFromWindow() {
    for (wxSpinCtrlDbl* spin : spins_)
        spin->CommitEdit();
    return wxDialog::TransferDataFromWindow();
}

// On false the array may be partly filled and must not be used.
bool MarkerEditDialog::EnteredPosition(std::array<double, 3>& position) const {
    if (!bounded_)
        return false;
    for (int index = 0; index < 3; ++index) {
        const Axis& axis = axes_[index];
        // The field shows the value rounded to its unit's grid: taken back
        // unedited, it would move the marker by up to half a step.
        const double stored = std::isnan(position_[index]) ? 0.0 : position_[index];
        // One enabled coordinate that was missing and still comes out at exactly 0 makes the whole
        // result false, whether the field was left alone or set to 0. Disabled axes are left out
        // of that test, so a drill hole's Z cannot block its X and Y.
        position[index] =
            edited_[index] ? OnGrid(spins_[index]->GetValue(), axis.increment) * axis.mmPerUnit : stored;
        if (axis.enabled && std::isnan(position_[index]) && position[index] == 0.0)
            return false;
    }
    return true;
}

void MarkerEditDialog::ApplyToAnnotation(AnnotationItem& annotation) const {
    annotation.SetAnnotation(text_->GetValue().utf8_string());
    std::array<double, 3> position{};
    if (EnteredPosition(position))
        annotation.SetPosition(position[0], position[1], position[2]);
}

void MarkerEditDialog::ApplyToDrillhole(DrillHole& drillhole) const {
    drillhole.SetAnnotation(text_->GetValue().utf8_string());
    // EnteredPosition fills three coordinates; a drill hole takes just the first two.
    std::array<double, 3> position{};
    if (EnteredPosition(position))
        drillhole.SetPosition(position[0], position[1]);
}

// Keys other than Ctrl+A must be skipped, or the control would never receive them and typing would
// stop working.
void MarkerEditDialog::OnTextKeyDown(wxKeyEvent& event) {
    if (event.ControlDown() && (event.GetKeyCode() == 'A' || event.GetKeyCode() == 'a'))
        text_->SelectAll();
    else
        event.Skip();
}
