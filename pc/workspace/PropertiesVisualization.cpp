#include "pc/workspace/PropertiesVisualization.h"

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/model/SettingsKeys.h"
#include "base/vis/CameraState.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/BusyScope.h"
#include "pc/wx/SliderCtrlDbl.h"

#include <vtkCommand.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(PropertiesVisualization, PropertiesFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(PropertiesVisualization, PropertiesFrame)
    EVT_CHOICE(PropertiesVisualization::ID_COLOR_SCHEME, PropertiesVisualization::OnColorScheme)
    EVT_SLIDER(PropertiesVisualization::ID_CONTRAST, PropertiesVisualization::OnContrast)
    EVT_SLIDER(PropertiesVisualization::ID_THRESHOLD, PropertiesVisualization::OnThreshold)
    EVT_SLIDER(PropertiesVisualization::ID_TRANSPARENCY, PropertiesVisualization::OnTransparency)
    EVT_CHOICE(PropertiesVisualization::ID_VIEWING_ANGLE, PropertiesVisualization::OnViewingAngleSelected)
    EVT_CHECKBOX(PropertiesVisualization::ID_SMOOTHING, PropertiesVisualization::OnSmoothing)
    EVT_SLIDER(PropertiesVisualization::ID_X, PropertiesVisualization::OnCrosshair)
    EVT_SLIDER(PropertiesVisualization::ID_Y, PropertiesVisualization::OnCrosshair)
    EVT_SLIDER(PropertiesVisualization::ID_Z, PropertiesVisualization::OnCrosshair)
    EVT_SLIDER(PropertiesVisualization::ID_THICKNESS, PropertiesVisualization::OnThickness)
    EVT_CHECKBOX(PropertiesVisualization::ID_SECTION_X, PropertiesVisualization::OnSectionVisible)
    EVT_CHECKBOX(PropertiesVisualization::ID_SECTION_Y, PropertiesVisualization::OnSectionVisible)
    EVT_CHECKBOX(PropertiesVisualization::ID_SECTION_Z, PropertiesVisualization::OnSectionVisible)
    EVT_TIMER(wxID_ANY, PropertiesVisualization::OnTimer)
    EVT_UPDATE_UI_RANGE(PropertiesVisualization::ID_COLOR_SCHEME_LABEL, PropertiesVisualization::ID_CONTRAST,
                        PropertiesVisualization::OnUpdateScheme)
    EVT_UPDATE_UI_RANGE(PropertiesVisualization::ID_THRESHOLD_LABEL, PropertiesVisualization::ID_THRESHOLD,
                        PropertiesVisualization::OnUpdateThreshold)
    EVT_UPDATE_UI_RANGE(PropertiesVisualization::ID_TRANSPARENCY_LABEL, PropertiesVisualization::ID_TRANSPARENCY,
                        PropertiesVisualization::OnUpdateTransparency)
    EVT_UPDATE_UI_RANGE(PropertiesVisualization::ID_VIEWING_ANGLE_LABEL,
                        PropertiesVisualization::ID_VIEWING_ANGLE, PropertiesVisualization::OnUpdate3D)
    EVT_UPDATE_UI(PropertiesVisualization::ID_SECTION_X, PropertiesVisualization::OnUpdate3D)
    EVT_UPDATE_UI(PropertiesVisualization::ID_SECTION_Z, PropertiesVisualization::OnUpdate3D)
    EVT_UPDATE_UI(PropertiesVisualization::ID_SECTION_Y, PropertiesVisualization::OnUpdateSectionY)
    EVT_UPDATE_UI_RANGE(PropertiesVisualization::ID_X_LABEL, PropertiesVisualization::ID_X_UNIT,
                        PropertiesVisualization::OnUpdateX)
    EVT_UPDATE_UI_RANGE(PropertiesVisualization::ID_Y_LABEL, PropertiesVisualization::ID_Y_UNIT,
                        PropertiesVisualization::OnUpdateY)
    EVT_UPDATE_UI_RANGE(PropertiesVisualization::ID_Z_LABEL, PropertiesVisualization::ID_THICKNESS_UNIT,
                        PropertiesVisualization::OnUpdateZ)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {

    // Whether a mouse button is held in the 3D view; one flag for the process,
    // as there is one render view.
    bool cameraDragged = false;

    constexpr double QuickScanMinY = 15.0;
    constexpr double QuickScanMaxY = 135.0;

    // Lengths are shown in whole millimetres or in tenths of an inch.
    struct LengthUnits {
        UnitsSelector::Unit metric = UnitsSelector::Unit::Millimeter(0);
        UnitsSelector::Unit imperial = UnitsSelector::Unit::Inch(1);
        UnitsSelector::Quantity quantity{0.0, &metric, &imperial};
        bool IsImperial() const { return quantity.GetActiveUnit() == &imperial; }
        double ToMillimetres(double display) const {
            return display * quantity.GetActiveUnit()->factor * 1000.0;
        }
        double ToDisplay(double mm) const { return mm / 1000.0 / quantity.GetActiveUnit()->factor; }
    };

    ModelBase& TheModel() { return *Model::GetInstance(); }

    int Percent(double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 100); }

    bool AnySectionVisible(const ModelBase& model) {
        return model.IsCrossSectionXVisible() || model.IsCrossSectionYVisible() ||
               model.IsCrossSectionZVisible();
    }

} // namespace

void PropertiesVisualization::MixInListener::OnInteractorEvent(VtkWindowMixIn* /*sender*/,
                                                               unsigned long eventId) {
    if (!TheModel().Is3DRenderingEnabled())
        return;
    switch (eventId) {
    case vtkCommand::LeftButtonPressEvent:
    case vtkCommand::MiddleButtonPressEvent:
    case vtkCommand::RightButtonPressEvent:
        cameraDragged = true;
        break;
    case vtkCommand::LeftButtonReleaseEvent:
    case vtkCommand::MiddleButtonReleaseEvent:
    case vtkCommand::RightButtonReleaseEvent:
        cameraDragged = false;
        break;
    case vtkCommand::MouseMoveEvent:
        if (cameraDragged)
            page_.ShowCustomView();
        break;
    case vtkCommand::MouseWheelForwardEvent:
    case vtkCommand::MouseWheelBackwardEvent:
        page_.ShowCustomView();
        break;
    default:
        break;
    }
}

PropertiesVisualization::PropertiesVisualization() : timer_(this, wxWindow::NewControlId()) {}

PropertiesVisualization::PropertiesVisualization(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                                 const wxSize& size, long style)
    : PropertiesVisualization() {
    Create(parent, id, position, size, style);
}

PropertiesVisualization::~PropertiesVisualization() {
    timer_.Stop();
    if (auto* view = static_cast<VisuViewPanel*>(listenedView_.get()); view && view->GetMixIn())
        view->GetMixIn()->RemoveListener(&mixInListener_);
}

bool PropertiesVisualization::Create(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                     const wxSize& size, long style) {
    PropertiesFrame::Create(parent, id, position, size, style);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre();
    timer_.Start(100);
    return true;
}

void PropertiesVisualization::CreateControls() {
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxFont bold = font;
    bold.MakeBold();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    auto title = [&](const wxString& text) {
        auto* label = new wxStaticText(this, wxID_STATIC, text);
        label->SetFont(bold);
        sizer->Add(label, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    };
    auto grid = [&] {
        auto* g = new wxGridBagSizer(5, 2);
        sizer->Add(g, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        return g;
    };
    auto text = [&](int id, const wxString& label) {
        auto* t = new wxStaticText(this, id, label);
        t->SetFont(font);
        return t;
    };
    // One row: the label in the first column, the control over the next six
    // (seven without a unit) and the unit in the last.
    auto row = [&](wxGridBagSizer* g, int line, int labelId, const wxString& label, wxWindow* control,
                   wxWindow* unit) {
        g->Add(text(labelId, label), wxGBPosition(line, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        g->Add(control, wxGBPosition(line, 1), wxGBSpan(1, unit ? 6 : 7), wxEXPAND | wxALIGN_CENTER_VERTICAL);
        if (unit)
            g->Add(unit, wxGBPosition(line, 7), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    };
    auto slider = [&](int id, int width, double min, double max, double value) {
        return new wxSliderCtrlDbl(this, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0, min, max,
                                   value, 1, 0);
    };
    auto percent = [&] { return text(wxID_STATIC, "[%]"); };

    title(_("Visualization"));
    auto* view = grid();
    auto* scheme = new wxChoice(this, ID_COLOR_SCHEME);
    for (int i = 0; !ColorSchemeKey(i).empty(); ++i)
        scheme->Append(wxGetTranslation(ColorSchemeKey(i)));
    scheme->SetSelection(0);
    row(view, 0, ID_COLOR_SCHEME_LABEL, _("Color Scheme"), scheme, nullptr);
    row(view, 1, ID_CONTRAST_LABEL, _("Contrast"), slider(ID_CONTRAST, 95, 0, 100, 0), percent());
    auto* threshold = slider(ID_THRESHOLD, -1, 30, 100, 55);
    threshold->SetToolTip(
        _("Defines the threshold for the contour filter to generate the visible surface.\nThe "
          "value must be between 30% and 100%.\n\nWarning! Setting the threshold to low values "
          "may result in some waiting time."));
    row(view, 2, ID_THRESHOLD_LABEL, _("3D Display Threshold"), threshold, percent());
    row(view, 3, ID_TRANSPARENCY_LABEL, _("3D Transparency"), slider(ID_TRANSPARENCY, 95, 0, 100, 0),
        percent());
    auto* angle = new wxChoice(this, ID_VIEWING_ANGLE, wxDefaultPosition, wxSize(100, -1));
    row(view, 4, ID_VIEWING_ANGLE_LABEL, _("3D Viewing Angle"), angle, nullptr);
    row(view, 5, ID_SMOOTHING_LABEL, _("Object Smoothing"), new wxCheckBox(this, ID_SMOOTHING, wxEmptyString),
        nullptr);
    view->AddGrowableCol(1);
    sizer->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);

    title(_("Crosshair / Cross sections"));
    auto* crosshair = grid();
    const struct {
        int labelId, id, unitId;
        const char* label;
    } axes[] = {{ID_X_LABEL, ID_X, ID_X_UNIT, "X"},
                {ID_Y_LABEL, ID_Y, ID_Y_UNIT, "Y"},
                {ID_Z_LABEL, ID_Z, ID_Z_UNIT, "Z"}};
    int line = 0;
    for (const auto& axis : axes)
        row(crosshair, line++, axis.labelId, wxGetTranslation(axis.label), slider(axis.id, 95, 0, 100, 0),
            text(axis.unitId, "[mm]"));
    row(crosshair, line, ID_THICKNESS_LABEL, _("Thickness"), slider(ID_THICKNESS, -1, 3, 300, 5),
        text(ID_THICKNESS_UNIT, "[mm]"));
    crosshair->AddGrowableCol(1);
    sizer->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);

    title(_("3D-Cross sections"));
    auto* sections = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, label] : {std::pair{ID_SECTION_X, "X"}, {ID_SECTION_Y, "Y"}, {ID_SECTION_Z, "Z"}}) {
        auto* box = new wxCheckBox(this, id, wxGetTranslation(label), wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_RIGHT);
        box->SetFont(font);
        sections->Add(box, 0, wxALL, 5);
    }
    sizer->Add(sections, 0, wxALIGN_CENTER_HORIZONTAL);
    sizer->Add(new wxStaticLine(this, wxID_STATIC), 0, wxEXPAND | wxALL, 5);

    ShowCustomView();
    Init();
}

void PropertiesVisualization::FillChoice(wxChoice* choice, const CameraViewNames& items) {
    const int selection = choice->GetSelection();
    wxWindowUpdateLocker freeze(choice);
    choice->Clear();
    for (const auto& [name, view] : items)
        choice->Append(name, reinterpret_cast<void*>(static_cast<std::intptr_t>(view)));
    choice->SetSelection(selection);
}

void PropertiesVisualization::ShowCustomView() {
    auto* choice = wxDynamicCast(FindWindow(ID_VIEWING_ANGLE), wxChoice);
    if (!choice)
        return;
    FillChoice(choice, GetCameraViewNames());
    choice->SetSelection(static_cast<int>(choice->GetCount()) - 1);
}

void PropertiesVisualization::OnModelChanged(int changeType) {
    const ModelBase& model = TheModel();
    const bool all = changeType == ModelBase::All;
    auto is = [&](ModelBase::ChangeType type) { return all || changeType == type; };
    auto slider = [&](int id) { return static_cast<wxSliderCtrlDbl*>(FindWindow(id)); };
    auto box = [&](int id) { return static_cast<wxCheckBox*>(FindWindow(id)); };
    if (all)
        ShowCustomView();
    if (is(ModelBase::SceneData) || is(ModelBase::CursorPosition) || is(ModelBase::SumUpThickness))
        UpdateCrossSectionControls();
    if (is(ModelBase::ColorScheme))
        static_cast<wxChoice*>(FindWindow(ID_COLOR_SCHEME))->SetSelection(model.GetColorScheme());
    if (is(ModelBase::Contrast))
        slider(ID_CONTRAST)->SetValue(model.GetCrossSectionContrast());
    if (is(ModelBase::SurfaceThreshold))
        slider(ID_THRESHOLD)->SetValue(model.GetSurfaceThreshold());
    if (is(ModelBase::ObjectSmoothing))
        box(ID_SMOOTHING)->SetValue(model.GetObjectSmoothing());
    if (is(ModelBase::Transparency))
        slider(ID_TRANSPARENCY)->SetValue(100 - model.GetCrossSectionOpacity());
    if (is(ModelBase::Visibility)) {
        box(ID_SECTION_X)->SetValue(model.IsCrossSectionXVisible());
        box(ID_SECTION_Y)->SetValue(model.IsCrossSectionYVisible());
        box(ID_SECTION_Z)->SetValue(model.IsCrossSectionZVisible());
    }
}

void PropertiesVisualization::OnUnitsChanged() { UpdateCrossSectionControls(); }

void PropertiesVisualization::UpdateCrossSectionControls() {
    const ModelBase& model = TheModel();
    const LengthUnits units;
    const wxString unitLabel = UnitLabel(units.quantity);
    for (int id : {ID_X_UNIT, ID_Y_UNIT, ID_Z_UNIT, ID_THICKNESS_UNIT})
        FindWindow(id)->SetLabel(unitLabel);

    Vec3 spacing{0.0, 0.0, 0.0};
    if (const ModelBase::ScanObjects* objects = model.GetScanObjectsX())
        objects->GetSpacing(spacing);
    Vec3 size{0.0, 0.0, 0.0};
    model.GetScanSize(size);

    auto slider = [&](int id) { return static_cast<wxSliderCtrlDbl*>(FindWindow(id)); };
    const bool imperial = units.IsImperial();
    for (int id : {ID_X, ID_Y, ID_Z})
        slider(id)->SetIncrementAndDigits(imperial ? 0.1 : 1.0, imperial ? 1 : 0);
    slider(ID_THICKNESS)->SetIncrementAndDigits(imperial ? 0.2 : 5.0, imperial ? 1 : 0);

    auto range = [&](int id, double minMm, double maxMm) {
        slider(id)->SetRange(units.ToDisplay(minMm), units.ToDisplay(maxMm));
    };
    range(ID_X, -model.GetScanOffsetX(), size[0] - model.GetScanOffsetX());
    if (model.IsQuickScan())
        range(ID_Y, QuickScanMinY, QuickScanMaxY);
    else
        range(ID_Y, -model.GetScanOffsetY(), size[1] - model.GetScanOffsetY());
    range(ID_Z, -model.GetDepthOffset(), model.GetMaxVisibleDepth());
    range(ID_THICKNESS, 0.0, model.GetMaxVisibleDepth() + spacing[2]);

    slider(ID_X)->SetValue(units.ToDisplay(model.GetCursorX()));
    slider(ID_Y)->SetValue(units.ToDisplay(model.GetCursorY()));
    slider(ID_Z)->SetValue(units.ToDisplay(model.GetCursorZ()));
    slider(ID_THICKNESS)->SetValue(units.ToDisplay(model.GetSumUpThickness()));
}

VisuViewPanel* PropertiesVisualization::FindView() const {
    for (wxWindow* window = GetParent(); window; window = window->GetParent())
        if (auto* panel = wxDynamicCast(window, VisuPanel))
            return panel->GetViewPanel();
    return nullptr;
}

void PropertiesVisualization::OnTimer(wxTimerEvent& event) {
    if (event.GetId() != timer_.GetId())
        return;
    VisuViewPanel* view = FindView();
    if (!view || !view->GetMixIn())
        return;
    view->GetMixIn()->AddListener(&mixInListener_);
    listenedView_ = view;
    timer_.Stop();
}

void PropertiesVisualization::OnColorScheme(wxCommandEvent& event) {
    TheModel().SetColorScheme(event.GetSelection());
}

void PropertiesVisualization::OnContrast(wxCommandEvent& /*event*/) {
    TheModel().SetCrossSectionContrast(
        Percent(static_cast<wxSliderCtrlDbl*>(FindWindow(ID_CONTRAST))->GetValue()));
}

void PropertiesVisualization::OnThreshold(wxCommandEvent& event) {
    BusyScope busy(event);
    const double value = static_cast<wxSliderCtrlDbl*>(FindWindow(ID_THRESHOLD))->GetValue();
    TheModel().SetSurfaceThreshold(std::clamp(static_cast<int>(value + 0.5), 0, 100));
}

void PropertiesVisualization::OnTransparency(wxCommandEvent& /*event*/) {
    const double value = static_cast<wxSliderCtrlDbl*>(FindWindow(ID_TRANSPARENCY))->GetValue();
    TheModel().SetCrossSectionOpacity(100 - Percent(value));
}

void PropertiesVisualization::OnViewingAngleSelected(wxCommandEvent& event) {
    auto* choice = wxDynamicCast(FindWindow(ID_VIEWING_ANGLE), wxChoice);
    const int view = static_cast<int>(reinterpret_cast<std::intptr_t>(event.GetClientData()));
    const ViewPreset preset(static_cast<unsigned>(view));
    const CameraViewNames& names = GetCameraViewNames();
    if (choice && choice->GetSelection() != static_cast<int>(names.size()) - 1)
        FillChoice(choice, CameraViewNames(names.begin(), names.end() - 1));
    preset.Apply(TheModel().GetRenderer3D());
    if (VisuViewPanel* panel = FindView(); panel && panel->GetMixIn())
        panel->GetMixIn()->Render();
}

void PropertiesVisualization::OnSmoothing(wxCommandEvent& event) {
    BusyScope busy(event);
    TheModel().SetObjectSmoothing(event.IsChecked());
}

void PropertiesVisualization::OnCrosshair(wxCommandEvent& event) {
    auto* source = wxDynamicCast(event.GetEventObject(), wxSliderCtrlDbl);
    if (!source || source->GetId() != event.GetId())
        return;
    ModelBase& model = TheModel();
    const double mm = LengthUnits().ToMillimetres(source->GetValue());
    switch (event.GetId()) {
    case ID_X:
        model.SetCursorX(mm);
        if (model.IsQuickScan())
            model.RequestRender();
        else
            model.MoveCrossSectionY(mm);
        break;
    case ID_Y:
        model.SetCursorY(mm);
        model.MoveCrossSectionX(mm);
        break;
    default:
        model.SetCursorZ(mm);
        model.MoveCrossSectionZ(mm);
        break;
    }
}

void PropertiesVisualization::OnThickness(wxCommandEvent& event) {
    BusyScope busy(event);
    const double value = static_cast<wxSliderCtrlDbl*>(FindWindow(ID_THICKNESS))->GetValue();
    TheModel().SetSumUpThickness(LengthUnits().ToMillimetres(value));
}

void PropertiesVisualization::OnSectionVisible(wxCommandEvent& event) {
    ModelBase& model = TheModel();
    switch (event.GetId()) {
    case ID_SECTION_X:
        model.SetCrossSectionXVisible(event.IsChecked());
        break;
    case ID_SECTION_Y:
        model.SetCrossSectionYVisible(event.IsChecked());
        break;
    default:
        model.SetCrossSectionZVisible(event.IsChecked());
        break;
    }
}

void PropertiesVisualization::OnUpdateScheme(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || AnySectionVisible(TheModel()));
}

void PropertiesVisualization::OnUpdateThreshold(wxUpdateUIEvent& event) {
    const ModelBase& model = TheModel();
    event.Enable(model.Is3DRenderingEnabled() &&
                 (model.IsSurfaceXVisible() || (!model.IsQuickScan() && model.IsSurfaceYVisible())));
}

void PropertiesVisualization::OnUpdateTransparency(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is3DRenderingEnabled() && AnySectionVisible(TheModel()));
}

void PropertiesVisualization::OnUpdate3D(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is3DRenderingEnabled());
}

void PropertiesVisualization::OnUpdateSectionY(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is3DRenderingEnabled() && !TheModel().IsQuickScan());
}

void PropertiesVisualization::OnUpdateX(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || TheModel().IsCrossSectionYVisible());
}

void PropertiesVisualization::OnUpdateY(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || TheModel().IsCrossSectionXVisible());
}

void PropertiesVisualization::OnUpdateZ(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || TheModel().IsCrossSectionZVisible());
}
