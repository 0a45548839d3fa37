/*
 * Shows and edits the processing values that the model holds, from depth scaling to the overlay
 * layer. User events run through the handlers into the model, and the model's change notices come
 * back through OnModelChanged, which sets the controls to the stored values. The overlay thickness
 * changes units on the way: its slider works in the display unit, the model in millimetres.
 * CreateControls has to run before a change notice or a unit change arrives, because both look the
 * controls up by id and use them at once.
 */
#include "pc/workspace/PropertiesParam.h"

#include "base/model/Model.h"
#include "base/model/SettingsKeys.h"
#include "pc/workspace/InfoPanel.h"
#include "pc/workspace/PageControls.h"
#include "pc/workspace/VisuControls.h"
#include "pc/wx/BusyScope.h"
#include "pc/wx/SliderCtrlDbl.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include <algorithm>

// The class registration needs the default constructor. In the table below, the range entries
// cover a label together with its control, so one update handler greys out whole rows and depends
// on the ids being consecutive.
wxIMPLEMENT_DYNAMIC_CLASS(PropertiesParam, PropertiesFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(PropertiesParam, PropertiesFrame)
    EVT_CHECKBOX(PropertiesParam::ID_LOCK_DEPTH, PropertiesParam::OnLockDepthClicked)
    EVT_SLIDER(PropertiesParam::ID_PERMITTIVITY, PropertiesParam::OnPermittivitySlider)
    EVT_SLIDER(PropertiesParam::ID_FOCUS_OFFSET, PropertiesParam::OnFocusOffsetSlider)
    EVT_CHOICE(PropertiesParam::ID_FILTER_TYPE, PropertiesParam::OnChoice)
    EVT_CHOICE(PropertiesParam::ID_AUTOGAIN_MODE, PropertiesParam::OnChoice)
    EVT_CHOICE(PropertiesParam::ID_FOCUS_TYPE, PropertiesParam::OnChoice)
    EVT_CHOICE(PropertiesParam::ID_DISPLAYED_DATA, PropertiesParam::OnChoice)
    EVT_CHOICE(PropertiesParam::ID_SUMMATION, PropertiesParam::OnChoice)
    EVT_CHECKBOX(PropertiesParam::ID_OVERLAY, PropertiesParam::OnOverlayClicked)
    EVT_SLIDER(PropertiesParam::ID_OVERLAY_THICKNESS, PropertiesParam::OnOverlayThicknessSlider)
    EVT_SLIDER(PropertiesParam::ID_OVERLAY_PERMITTIVITY, PropertiesParam::OnOverlayPermittivitySlider)
    EVT_UPDATE_UI(PropertiesParam::ID_LOCK_DEPTH, PropertiesParam::OnUpdateLockDepth)
    EVT_UPDATE_UI_RANGE(PropertiesParam::ID_PERMITTIVITY_LABEL, PropertiesParam::ID_FOCUS_OFFSET,
                        PropertiesParam::OnUpdateDepthRows)
    EVT_UPDATE_UI_RANGE(PropertiesParam::ID_DISPLAYED_DATA_LABEL, PropertiesParam::ID_DISPLAYED_DATA,
                        PropertiesParam::OnUpdateDisplayedData)
    EVT_UPDATE_UI_RANGE(PropertiesParam::ID_SUMMATION_LABEL, PropertiesParam::ID_SUMMATION,
                        PropertiesParam::OnUpdateSummation)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {

    // The two permittivity limits serve both the concrete and the overlay value: they are the
    // slider ranges and also the clamps before a value reaches the model.
    constexpr double MinPermittivity = 0.5;
    constexpr double MaxPermittivity = 12.0;
    // Upper clamp in millimetres, applied after conversion from the display unit, so that it holds
    // for metric and imperial input alike.
    constexpr double MaxOverlayThicknessMm = 200.0;
    // Highest time zero that OnFocusOffsetSlider passes on. The slider is created with the
    // narrower range 0 to 50.
    constexpr int MaxTimeZero = 199;

    ModelBase& TheModel() { return *Model::GetInstance(); }

    // A slider event with a non-zero extra long carries the final value; zero means that the
    // slider is still being moved. The slider handlers use this to keep intermediate values out of
    // the model.
    bool IsFinal(const wxCommandEvent& event) { return event.GetExtraLong() != 0; }

    bool Is2D() { return TheModel().Is2DRenderingEnabled(); }

} // namespace

PropertiesParam::PropertiesParam(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style) {
    Create(parent, id, position, size, style);
}

bool PropertiesParam::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                             long style) {
    PropertiesFrame::Create(parent, id, position, size, style);
    CreateControls();
    return true;
}

// Builds the page from top to bottom with local helpers that share one vertical sizer. The numbers
// given to the sliders and the first entries selected in the choices are starting values, which
// OnModelChanged replaces with the model's.
void PropertiesParam::CreateControls() {
    const PageControls make(*this);
    wxBoxSizer& sizer = make.Sizer();
    auto grid = [&](int columns) {
        auto* g = new wxFlexGridSizer(columns, 2, 5);
        // Column 1 holds the control, so sliders and choices take the spare width while the labels
        // keep theirs.
        g->AddGrowableCol(1);
        sizer.Add(g, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        return g;
    };
    auto label = [&](wxFlexGridSizer* g, int id, const wxString& text) {
        g->Add(make.Text(id, text), 0, wxALIGN_CENTER_VERTICAL);
    };
    auto slider = [&](wxFlexGridSizer* g, int id, int width, double min, double max, double value,
                      double increment, int digits) {
        auto* s = make.Slider(id, width, min, max, value, increment, digits);
        g->Add(s, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        return s;
    };
    // Fills a choice with the names for 0 to count - 1. The position of an item is therefore the
    // value that OnChoice hands to the model and that OnModelChanged selects, so the order must
    // not change and nothing may be sorted or inserted.
    auto choice = [&](wxFlexGridSizer* g, int id, int width, wxString (*name)(std::int32_t), int count) {
        wxChoice* c = make.Choice(id, width);
        for (int i = 0; i < count; ++i)
            c->Append(name(i));
        c->SetSelection(0);
        g->Add(c, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        return c;
    };

    make.Title(_("Depth Scaling"));
    sizer.Add(make.CheckBox(ID_LOCK_DEPTH, _("Lock Depth")), 0, wxALL, 5);
    auto* depth = grid(2);
    label(depth, ID_PERMITTIVITY_LABEL, _("Concrete"));
    slider(depth, ID_PERMITTIVITY, 50, MinPermittivity, MaxPermittivity, 6.3, 0.1, 1);
    label(depth, ID_FOCUS_OFFSET_LABEL, _("Focus Offset"));
    slider(depth, ID_FOCUS_OFFSET, 50, 0, 50, 0, 1, 0);
    make.Separator();

    make.Title(_("Processing"));
    auto* processing = grid(2);
    label(processing, wxID_STATIC, _("Filter Type"));
    choice(processing, ID_FILTER_TYPE, -1, BgRemovalModeName, 3);
    label(processing, wxID_STATIC, _("Autogain Mode"));
    choice(processing, ID_AUTOGAIN_MODE, -1, AutoGainModeName, 2);
    label(processing, wxID_STATIC, _("Focus Type"));
    choice(processing, ID_FOCUS_TYPE, -1, MigrationAlgorithmName, 2);
    label(processing, ID_DISPLAYED_DATA_LABEL, _("Displayed data"));
    choice(processing, ID_DISPLAYED_DATA, 150, CrossSectionDataName, 5)
        ->SetToolTip(_("This only affects X and Y cutplanes"));
    label(processing, ID_SUMMATION_LABEL, _("z-Summation"));
    choice(processing, ID_SUMMATION, -1, SumUpTypeName, 2);
    make.Separator();

    make.Title(_("Overlay"));
    sizer.Add(make.CheckBox(ID_OVERLAY, _("Overlay")), 0, wxALL, 5);
    auto* layer = grid(3);
    label(layer, wxID_STATIC, _("Thickness"));
    // The overlay sliders start disabled and are enabled through EnableOverlayControls once the
    // model reports that the overlay is on.
    slider(layer, ID_OVERLAY_THICKNESS, 75, 0, 100, 0, 1, 0)->Disable();
    label(layer, ID_OVERLAY_UNIT, "[mm]");
    label(layer, wxID_STATIC, _("Concrete"));
    slider(layer, ID_OVERLAY_PERMITTIVITY, 75, MinPermittivity, MaxPermittivity, 6.3, 0.1, 1)->Disable();
    // The permittivity has no unit, so a spacer takes the third cell of its row.
    layer->Add(5, 5);

    // Replaces the provisional 0 to 100 range and the "[mm]" label with those of the current
    // display unit.
    UpdateOverlayThicknessControls();
    Init();
}

// Copies the changed value from the model into its control, or all values when the change type is
// All. Setting a wxChoice or wxCheckBox from code sends no command event, so these refreshes don't
// come back through the handlers.
void PropertiesParam::OnModelChanged(int changeType) {
    const ModelBase& model = TheModel();
    const bool all = changeType == ModelBase::All;
    auto is = [&](ModelBase::ChangeType type) { return all || changeType == type; };
    if (is(ModelBase::Permittivity))
        FindControl<wxSliderCtrlDbl>(*this, ID_PERMITTIVITY)->SetValue(model.GetPermittivity());
    if (is(ModelBase::TimeZero))
        FindControl<wxSliderCtrlDbl>(*this, ID_FOCUS_OFFSET)->SetValue(model.GetTimeZero());
    if (is(ModelBase::BgRemovalMode))
        FindControl<wxChoice>(*this, ID_FILTER_TYPE)->SetSelection(model.GetBgRemovalMode());
    if (is(ModelBase::MigrationAlgorithm))
        FindControl<wxChoice>(*this, ID_FOCUS_TYPE)->SetSelection(model.GetMigrationAlgorithm());
    if (is(ModelBase::AutoGainMode))
        FindControl<wxChoice>(*this, ID_AUTOGAIN_MODE)->SetSelection(model.GetAutoGainMode());
    if (is(ModelBase::Overlays)) {
        // The sliders are refreshed before the enabled state, and OnOverlayClicked relies on them
        // showing the model's values by the time SetOverlayEnabled returns.
        FindControl<wxSliderCtrlDbl>(*this, ID_OVERLAY_PERMITTIVITY)
            ->SetValue(model.GetOverlayPermittivity());
        UpdateOverlayThicknessControls();
        FindControl<wxCheckBox>(*this, ID_OVERLAY)->SetValue(model.IsOverlayEnabled());
        EnableOverlayControls(model.IsOverlayEnabled());
    }
    if (is(ModelBase::CrossSectionData))
        FindControl<wxChoice>(*this, ID_DISPLAYED_DATA)->SetSelection(model.GetCrossSectionData());
    if (is(ModelBase::SumUpType))
        FindControl<wxChoice>(*this, ID_SUMMATION)->SetSelection(model.GetSumUpType());
    if (is(ModelBase::DepthCalibration))
        FindControl<wxCheckBox>(*this, ID_LOCK_DEPTH)->SetValue(model.IsDepthCalibrationValid());
}

void PropertiesParam::OnUnitsChanged() { UpdateOverlayThicknessControls(); }

// Fits the unit label, step, range and value of the thickness slider to the display unit. It runs
// at creation, after a unit change and after an overlay change, and it reads the thickness afresh
// from the model, so switching units back and forth adds no rounding error to the stored value.
void PropertiesParam::UpdateOverlayThicknessControls() {
    const PageLength units;
    FindWindow(ID_OVERLAY_UNIT)->SetLabel(UnitLabel(units.quantity));
    wxSliderCtrlDbl* slider = FindControl<wxSliderCtrlDbl>(*this, ID_OVERLAY_THICKNESS);
    if (units.IsImperial()) {
        slider->SetIncrementAndDigits(0.1, 1);
        slider->SetRange(0.1, 8);
    } else {
        slider->SetIncrementAndDigits(1, 0);
        slider->SetRange(1, 200);
    }
    // A stored thickness below the slider's minimum is shown as the minimum: 0 mm appears as 1 in
    // metric units and as 0.1 in imperial ones. The model keeps its own value until the slider is
    // applied.
    const double shown = units.ToDisplay(TheModel().GetOverlayThickness());
    slider->SetValue(std::max(slider->GetMin(), shown));
}

void PropertiesParam::EnableOverlayControls(bool enable) {
    // The unit label follows the sliders. The two captions have the shared id wxID_STATIC, can't
    // be told apart by id and so stay enabled.
    for (int id : {ID_OVERLAY_THICKNESS, ID_OVERLAY_PERMITTIVITY, ID_OVERLAY_UNIT})
        FindWindow(id)->Enable(enable);
}

void PropertiesParam::ApplyOverlayPermittivity(double value) {
    TheModel().SetOverlayPermittivity(
        static_cast<float>(std::clamp(value, MinPermittivity, MaxPermittivity)));
}

// Takes a value in the display unit. The conversion comes before the clamp because the limit is in
// millimetres: with inches, the slider's top value 8 is 203.2 mm and is stored as 200.
void PropertiesParam::ApplyOverlayThickness(double value) {
    const double mm = PageLength().ToMillimetres(value);
    TheModel().SetOverlayThickness(static_cast<float>(std::clamp(mm, 0.0, MaxOverlayThicknessMm)));
}

// Ticking the box calibrates the depth at the cursor. Clearing it discards the calibration, and
// for that the user has to confirm first.
void PropertiesParam::OnLockDepthClicked(wxCommandEvent& event) {
    ModelBase& model = TheModel();
    if (event.IsChecked()) {
        model.CalibrateDepthAtCursor();
        model.RequestRender();
    } else if (wxMessageBox(
                   _("The depth scaling will be unlocked such that it is possible to change the depth "
                     "scaling again.\nIn addition, the depth marker will be removed.\n\nContinue?"),
                   _("Talvo Pravik KD 700"), wxYES_NO | wxICON_QUESTION, nullptr) == wxYES) {
        model.ClearDepthCalibration();
        model.RequestRender();
    } else {
        // The click has already cleared the box, so refusing the question has to tick it again;
        // the model was not touched.
        FindControl<wxCheckBox>(*this, ID_LOCK_DEPTH)->SetValue(true);
    }
    event.Skip();
}

// Previews the permittivity in the info panel during a drag and stores it in the model at the end.
// The value is clamped first, so preview and stored value obey the same limits.
void PropertiesParam::OnPermittivitySlider(wxCommandEvent& event) {
    const double value = std::clamp(FindControl<wxSliderCtrlDbl>(*this, ID_PERMITTIVITY)->GetValue(),
                                    MinPermittivity, MaxPermittivity);
    if (IsFinal(event)) {
        BusyScope busy(event);
        // The calibration goes before the new value is set, so the model never holds this
        // permittivity together with a depth lock made for another one.
        TheModel().ClearDepthCalibration();
        TheModel().SetPermittivity(static_cast<float>(value));
        return;
    }
    // Climbs the parents to the nearest VisuControls, whose info panel shows the preview. The
    // search ends there even if it has no info panel, and without such a parent the drag has no
    // effect until its final event.
    for (wxWindow* window = GetParent(); window; window = window->GetParent()) {
        if (auto* controls = wxDynamicCast(window, VisuControls)) {
            if (InfoPanel* info = controls->GetInfoPanel())
                info->PreviewPermittivity(value);
            return;
        }
    }
}

void PropertiesParam::OnFocusOffsetSlider(wxCommandEvent& event) {
    if (!IsFinal(event))
        return;
    BusyScope busy(event);
    // The cast drops the fraction, so 12.9 gives sample 12; the clamp then keeps the index within
    // 0 to 199.
    const int sample = static_cast<int>(FindControl<wxSliderCtrlDbl>(*this, ID_FOCUS_OFFSET)->GetValue());
    TheModel().SetTimeZero(std::clamp(sample, 0, MaxTimeZero));
}

// Serves all five choices and tells them apart by event id. The selected position is passed on
// unchanged as the model's value, which works because the items were added in value order.
void PropertiesParam::OnChoice(wxCommandEvent& event) {
    BusyScope busy(event);
    ModelBase& model = TheModel();
    const int index = event.GetSelection();
    switch (event.GetId()) {
    case ID_FILTER_TYPE:
        model.SetBgRemovalMode(index);
        break;
    case ID_AUTOGAIN_MODE:
        model.SetAutoGainMode(index);
        break;
    case ID_FOCUS_TYPE:
        model.SetMigrationAlgorithm(index);
        break;
    case ID_DISPLAYED_DATA:
        model.SetCrossSectionData(index, false);
        break;
    case ID_SUMMATION:
        model.SetSumUpType(index);
        break;
    default:
        break;
    }
}

void PropertiesParam::OnOverlayClicked(wxCommandEvent& event) {
    event.Skip();
    wxWindowUpdateLocker freeze(this);
    BusyScope busy(event);
    ModelBase& model = TheModel();
    // The layer is switched first, since the model's notice during this call refreshes the sliders
    // that are read below. The values are applied on switching off as well as on.
    model.SetOverlayEnabled(event.IsChecked());
    // Asks the model instead of the event, so the sliders follow the state that the model really
    // took.
    EnableOverlayControls(model.IsOverlayEnabled());
    // The model has already told this page of the layer, so the sliders
    // show its values (a thickness below the minimum as the minimum), and
    // applying them stores what the user sees.
    ApplyOverlayPermittivity(FindControl<wxSliderCtrlDbl>(*this, ID_OVERLAY_PERMITTIVITY)->GetValue());
    ApplyOverlayThickness(FindControl<wxSliderCtrlDbl>(*this, ID_OVERLAY_THICKNESS)->GetValue());
}

void PropertiesParam::OnOverlayThicknessSlider(wxCommandEvent& event) {
    if (!IsFinal(event))
        return;
    BusyScope busy(event);
    ApplyOverlayThickness(FindControl<wxSliderCtrlDbl>(*this, ID_OVERLAY_THICKNESS)->GetValue());
}

void PropertiesParam::OnOverlayPermittivitySlider(wxCommandEvent& event) {
    if (!IsFinal(event))
        return;
    BusyScope busy(event);
    ApplyOverlayPermittivity(FindControl<wxSliderCtrlDbl>(*this, ID_OVERLAY_PERMITTIVITY)->GetValue());
}

// A depth lock needs scan data and the 2D view; without either, the box is greyed out.
void PropertiesParam::OnUpdateLockDepth(wxUpdateUIEvent& event) {
    event.Enable(TheModel().HasScanData() && Is2D());
}

// A valid calibration locks the concrete and focus offset rows, labels included, until the
// calibration is cleared.
void PropertiesParam::OnUpdateDepthRows(wxUpdateUIEvent& event) {
    event.Enable(!TheModel().IsDepthCalibrationValid());
}

// The displayed data matter to the X and Y sections, so in 3D one of these has to be visible; the
// 2D view is enough by itself.
void PropertiesParam::OnUpdateDisplayedData(wxUpdateUIEvent& event) {
    const ModelBase& model = TheModel();
    event.Enable(Is2D() || model.IsCrossSectionXVisible() || model.IsCrossSectionYVisible());
}

// The summation belongs to the Z section and is available in 2D or while that section is visible.
void PropertiesParam::OnUpdateSummation(wxUpdateUIEvent& event) {
    event.Enable(Is2D() || TheModel().IsCrossSectionZVisible());
}
