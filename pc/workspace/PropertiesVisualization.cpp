/*
 * Links the display controls of the side bar to the model and to the render view. Slider, choice
 * and check box events write to the model, and OnModelChanged writes its values back to the
 * controls. The EM group takes a route of its own: changes go through settings transactions, and a
 * nested listener on the settings history and the modules refreshes the group. A second listener
 * on the render view notices camera movement and moves the viewing angle choice to its last entry.
 * That view may not exist when the page is created, so a timer looks for it until the listener can
 * be attached.
 */
#include "pc/workspace/PropertiesVisualization.h"

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/model/SettingDescriptors.h"
#include "base/model/SettingsKeys.h"
#include "base/vis/CameraState.h"
#include "pc/workspace/InfoPanel.h"
#include "pc/workspace/PageControls.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/BusyScope.h"
#include "pc/wx/SliderCtrlDbl.h"

#include <vtkCommand.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// The timer entry accepts any id because the page's timer gets its id at run time; OnTimer does
// the filtering. The EM controls have no update entries here, as ChangeListener::UpdateEMControls
// enables them.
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
    EVT_CHECKBOX(PropertiesVisualization::ID_EM_VISIBLE, PropertiesVisualization::OnEMVisible)
    EVT_CHOICE(PropertiesVisualization::ID_EM_MODE, PropertiesVisualization::OnEMMode)
    EVT_CHOICE(PropertiesVisualization::ID_EM_DATA, PropertiesVisualization::OnEMData)
    EVT_SLIDER(PropertiesVisualization::ID_EM_CONTRAST, PropertiesVisualization::OnEMContrast)
    EVT_SLIDER(PropertiesVisualization::ID_EM_TRANSPARENCY, PropertiesVisualization::OnEMTransparency)
    EVT_CHECKBOX(PropertiesVisualization::ID_EM_REMOVE_BACKGROUND, PropertiesVisualization::OnEMRemoveBackground)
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

    // Fixed limits in millimetres for the Y slider of a quick scan, used in place of limits
    // derived from the scan size.
    constexpr double QuickScanMinY = 15.0;
    constexpr double QuickScanMaxY = 135.0;

    ModelBase& TheModel() { return *Model::GetInstance(); }

    // A slider's value, in the stored form of the setting (a transparency for
    // the held opacity), set through the setting's row and so into its range.
    void SetStored(const char* setting, double value) {
        // The value is bounded before rounding so that it fits the integer type whatever the
        // slider delivers, and lround takes 29.6 to 30 where a cast would give 29.
        const SettingDescriptor& row = SettingDescriptors::Row(setting);
        const Json::Value stored = static_cast<Json::Int>(std::lround(std::clamp(value, -1e6, 1e6)));
        SettingDescriptors::Set(TheModel(), row, SettingDescriptors::Held(row, stored));
    }

    // The settings transactions of the EM group all carry this change mask.
    constexpr std::uint8_t EMChangeMask = 1;
    // Float rounding that would turn 0.7 into 6 tenths is undone before truncation.
    constexpr double FloatEpsilon = 1.1920928955078125e-7;

    // Whether the EM group is shown at all. ScanHasEMData is the separate question of whether the
    // open scan can use it.
    bool EMModuleEnabled() { return App::Modules::GetInstance().IsEnabled(App::ModuleId::KD700_EM_DATA); }

    bool ScanHasEMData() { return TheModel().HasScanData() && TheModel().HasEMData(); }

    // Stores a small integer in the item's untyped client data. The pointer is never dereferenced,
    // and wxWidgets doesn't free untyped data, so nothing has to be released when a list is
    // cleared.
    void* ItemData(int value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }

    // An item carrying its enum value; an empty translation shows the value's
    // registered name.
    template <typename T> void AppendItem(wxChoice * choice, const wxString& text, T value) {
        const wxString shown = text.empty() ? wxString::FromUTF8(Enum<T>::ToString(value)) : text;
        choice->Append(shown, ItemData(static_cast<int>(value)));
    }

    // The registered value the selected item carries; the invalid value
    // without a selection.
    template <typename T> Enum<T> SelectedValue(const wxChoice* choice) {
        // Reads the value from the item and not from its position, because quick scans have fewer
        // items.
        const int selection = choice->GetSelection();
        if (selection == wxNOT_FOUND)
            return Enum<T>();
        return Enum<T>::FromInt(static_cast<int>(
            reinterpret_cast<std::intptr_t>(choice->GetClientData(static_cast<unsigned>(selection)))));
    }

    // Selects the first item that carries the value, none when no item does.
    void SelectByItemData(wxChoice * choice, int value) {
        int found = wxNOT_FOUND;
        for (unsigned i = 0; i < choice->GetCount() && found == wxNOT_FOUND; ++i)
            if (choice->GetClientData(i) == ItemData(value))
                found = static_cast<int>(i);
        // Leaves the control alone if the right item is already selected. A value without an item,
        // such as the filtered mode in a quick scan, clears the selection.
        if (choice->GetSelection() != found)
            choice->SetSelection(found);
    }

    // In 3D the colour scheme, contrast and transparency rows have an effect through the sections,
    // so their update handlers ask for at least one visible section.
    bool AnySectionVisible(const ModelBase& model) {
        return model.IsCrossSectionXVisible() || model.IsCrossSectionYVisible() ||
               model.IsCrossSectionZVisible();
    }

} // namespace

// Watches the 3D view for camera movement by the user. A mouse move counts while a button is held,
// a wheel step counts by itself; after either, the view no longer matches the chosen preset and
// the choice changes to its last entry.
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

// Gives the timer an id of its own, so that OnTimer can tell its events from those of other
// timers.
PropertiesVisualization::PropertiesVisualization() : timer_(this, wxWindow::NewControlId()) {}

// Delegates to the default constructor so that the timer has its owner and id before Create starts
// it.
PropertiesVisualization::PropertiesVisualization(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                                 const wxSize& size, long style)
    : PropertiesVisualization() {
    Create(parent, id, position, size, style);
}

// Ends the sources that could still call into the page before its members go: first the timer,
// then the settings and module listener, then the render view's listener. The last was attached
// only if OnTimer found a view, hence the null checks.
PropertiesVisualization::~PropertiesVisualization() {
    timer_.Stop();
    changeListener_.reset();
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
    // Polls every 100 ms for the render view; OnTimer stops the timer once the listener is
    // attached.
    timer_.Start(100);
    return true;
}

// Builds the sections from top to bottom and then connects the page. Fixed numbers given to the
// crosshair sliders are placeholders, which UpdateCrossSectionControls replaces with the limits of
// the scan in the display unit.
void PropertiesVisualization::CreateControls() {
    const PageControls make(*this);
    wxBoxSizer& sizer = make.Sizer();
    auto grid = [&] {
        auto* g = new wxGridBagSizer(5, 2);
        sizer.Add(g, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        return g;
    };
    // One row: the label in the first column, the control over the next six
    // (seven without a unit) and the unit in the last.
    auto row = [&](wxGridBagSizer* g, int line, int labelId, const wxString& label, wxWindow* control,
                   wxWindow* unit) {
        g->Add(make.Text(labelId, label), wxGBPosition(line, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
        g->Add(control, wxGBPosition(line, 1), wxGBSpan(1, unit ? 6 : 7), wxEXPAND | wxALIGN_CENTER_VERTICAL);
        if (unit)
            g->Add(unit, wxGBPosition(line, 7), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    };
    auto slider = [&](int id, int width, double min, double max, double value) {
        return make.Slider(id, width, min, max, value, 1, 0);
    };
    auto percent = [&] { return make.Text(wxID_STATIC, "[%]"); };

    make.Title(_("Visualization"));
    auto* view = grid();
    wxChoice* scheme = make.Choice(ID_COLOR_SCHEME);
    // The number of schemes isn't known here: the loop ends at the first index without a key. An
    // item's position is the scheme number that OnColorScheme stores.
    for (int i = 0; !ColorSchemeKey(i).empty(); ++i)
        scheme->Append(wxGetTranslation(ColorSchemeKey(i)));
    scheme->SetSelection(0);
    row(view, 0, ID_COLOR_SCHEME_LABEL, _("Color Scheme"), scheme, nullptr);
    // The range and step of a stored setting's slider, in its stored form;
    // the model's first refresh moves it from the first value to the scan's.
    auto stored = [&](int id, int width, const char* setting, double value) {
        const SettingDescriptor& r = SettingDescriptors::Row(setting);
        const double low = SettingDescriptors::Stored(r, r.minimum).asDouble();
        const double high = SettingDescriptors::Stored(r, r.maximum).asDouble();
        // The stored form can run opposite to the held one. For an opacity shown as transparency,
        // the lowest opacity gives the highest slider value, so the two ends are put in order
        // before they become a range.
        return make.Slider(id, width, std::min(low, high), std::max(low, high), value, r.step, r.decimals);
    };
    row(view, 1, ID_CONTRAST_LABEL, _("Contrast"), stored(ID_CONTRAST, 95, "CrossSectionContrast", 0),
        percent());
    auto* threshold = stored(ID_THRESHOLD, -1, "SurfaceThreshold",
                             SettingDescriptors::Row("SurfaceThreshold").defaultValue);
    threshold->SetToolTip(
        _("Defines the threshold for the contour filter to generate the visible surface.\nThe "
          "value must be between 30% and 100%.\n\nWarning! Setting the threshold to low values "
          "may result in some waiting time."));
    row(view, 2, ID_THRESHOLD_LABEL, _("3D Display Threshold"), threshold, percent());
    row(view, 3, ID_TRANSPARENCY_LABEL, _("3D Transparency"),
        stored(ID_TRANSPARENCY, 95, "CrossSectionOpacity", 0), percent());
    row(view, 4, ID_VIEWING_ANGLE_LABEL, _("3D Viewing Angle"), make.Choice(ID_VIEWING_ANGLE, 100), nullptr);
    row(view, 5, ID_SMOOTHING_LABEL, _("Object Smoothing"), make.CheckBox(ID_SMOOTHING, wxEmptyString),
        nullptr);
    view->AddGrowableCol(1);
    make.Separator();

    make.Title(_("Crosshair / Cross sections"));
    auto* crosshair = grid();
    // wxTRANSLATE only marks the texts for the translation catalogue; wxGetTranslation looks them
    // up when the row is built.
    const struct {
        int labelId, id, unitId;
        const char* label;
    } axes[] = {{ID_X_LABEL, ID_X, ID_X_UNIT, wxTRANSLATE("X")},
                {ID_Y_LABEL, ID_Y, ID_Y_UNIT, wxTRANSLATE("Y")},
                {ID_Z_LABEL, ID_Z, ID_Z_UNIT, wxTRANSLATE("Z")}};
    int line = 0;
    for (const auto& axis : axes)
        row(crosshair, line++, axis.labelId, wxGetTranslation(axis.label), slider(axis.id, 95, 0, 100, 0),
            make.Text(axis.unitId, "[mm]"));
    row(crosshair, line, ID_THICKNESS_LABEL, _("Thickness"), slider(ID_THICKNESS, -1, 3, 300, 5),
        make.Text(ID_THICKNESS_UNIT, "[mm]"));
    crosshair->AddGrowableCol(1);
    make.Separator();

    make.Title(_("3D-Cross sections"));
    auto* sections = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& [id, label] : {std::pair{ID_SECTION_X, wxTRANSLATE("X")},
                                    {ID_SECTION_Y, wxTRANSLATE("Y")},
                                    {ID_SECTION_Z, wxTRANSLATE("Z")}})
        sections->Add(make.CheckBox(id, wxGetTranslation(label), wxALIGN_RIGHT), 0, wxALL, 5);
    sizer.Add(sections, 0, wxALIGN_CENTER_HORIZONTAL);
    make.Separator();

    CreateEMControls(make);
    // The listener comes after CreateEMControls because its callbacks use the pointers in em_, and
    // before Init because OnModelChanged calls it on All.
    changeListener_ = std::make_unique<ChangeListener>(*this);
    ShowCustomView();
    Init();
}

// Lays the EM group out on nine columns and keeps pointers to the parts that ChangeListener reads,
// fills or enables one by one. The group has its own grid sizer so that UpdateEMControls can hide
// or show it as a whole. Rows 2 and 5 are spacers.
void PropertiesVisualization::CreateEMControls(const PageControls& make) {
    em_.grid = new wxGridBagSizer(2, 2);
    wxGridBagSizer& g = *em_.grid;
    auto add = [&](wxWindow* window, int line, int column, int columns) {
        g.Add(window, wxGBPosition(line, column), wxGBSpan(1, columns), wxEXPAND | wxALIGN_CENTER_VERTICAL);
        return window;
    };
    em_.title = make.Heading(_(".EM-Sensor"));
    add(em_.title, 0, 0, 8);
    em_.visible = make.CheckBox(ID_EM_VISIBLE, wxString::Format("%s/%s", _("On"), _("Off")));
    add(em_.visible, 1, 0, 8);
    g.Add(5, 5, wxGBPosition(2, 0));
    em_.modeLabel = make.Text(ID_EM_MODE_LABEL, _("Processing"));
    add(em_.modeLabel, 3, 0, 4);
    em_.dataLabel = make.Text(ID_EM_DATA_LABEL, _("Data"));
    add(em_.dataLabel, 3, 4, 4);
    em_.mode = make.Choice(ID_EM_MODE, 96);
    add(em_.mode, 4, 0, 4);
    em_.data = make.Choice(ID_EM_DATA, 96);
    // Spans columns 4 to 8, so the choice reaches over the unit column that the slider rows below
    // use.
    add(em_.data, 4, 4, 5);
    g.Add(5, 5, wxGBPosition(5, 0));
    add(make.Text(ID_EM_CONTRAST_LABEL, _("Contrast")), 6, 0, 6);
    // The step of 10 percent matches the whole tenths in which the contrast is applied.
    em_.contrast = make.Slider(ID_EM_CONTRAST, -1, 10, 100, 60, 10, 0);
    add(em_.contrast, 7, 0, 8);
    add(make.Text(ID_EM_CONTRAST_UNIT, "[%]"), 7, 8, 1);
    add(make.Text(ID_EM_TRANSPARENCY_LABEL, _("Transparency")), 8, 0, 6);
    em_.transparency = make.Slider(ID_EM_TRANSPARENCY, -1, 0, 100, 0, 1, 0);
    add(em_.transparency, 9, 0, 8);
    add(make.Text(ID_EM_TRANSPARENCY_UNIT, "[%]"), 9, 8, 1);
    em_.removeBackground = make.CheckBox(ID_EM_REMOVE_BACKGROUND, _("Remove Background"));
    add(em_.removeBackground, 10, 0, 8);
    g.AddGrowableCol(4);
    make.Sizer().Add(em_.grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
}

// Replaces the items and keeps the selected position. Clear drops the selection, so it is saved
// before and restored after. This holds as long as the saved position exists in the new list,
// which both callers see to.
void PropertiesVisualization::FillChoice(wxChoice* choice, const CameraViewNames& items) {
    const int selection = choice->GetSelection();
    wxWindowUpdateLocker freeze(choice);
    choice->Clear();
    for (const auto& [name, view] : items)
        choice->Append(name, ItemData(static_cast<int>(view)));
    choice->SetSelection(selection);
}

// Restores the full list of views and selects its last entry, which stands for a camera that was
// moved by hand. Selecting a preset removes that entry again. Does nothing while the choice
// doesn't exist.
void PropertiesVisualization::ShowCustomView() {
    auto* choice = wxDynamicCast(FindWindow(ID_VIEWING_ANGLE), wxChoice);
    if (!choice)
        return;
    FillChoice(choice, GetCameraViewNames());
    // The last position is the item count minus one; an empty list would give -1, which means no
    // selection.
    choice->SetSelection(static_cast<int>(choice->GetCount()) - 1);
}

// Brings the controls into line with the model, one value or all of them. It needs the finished
// page, as the controls are cast and used without a null check.
void PropertiesVisualization::OnModelChanged(int changeType) {
    const ModelBase& model = TheModel();
    const bool all = changeType == ModelBase::All;
    auto is = [&](ModelBase::ChangeType type) { return all || changeType == type; };
    auto slider = [&](int id) { return static_cast<wxSliderCtrlDbl*>(FindWindow(id)); };
    auto box = [&](int id) { return static_cast<wxCheckBox*>(FindWindow(id)); };
    // Goes first, because the EM items depend on the kind of scan and have to exist before a
    // setting can select one.
    if (all)
        changeListener_->RebuildEMChoices(*model.GetCurrentSettings());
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
    // The slider shows transparency while the model holds opacity: an opacity of 70 puts the
    // slider at 30.
    if (is(ModelBase::Transparency))
        slider(ID_TRANSPARENCY)->SetValue(100 - model.GetCrossSectionOpacity());
    if (is(ModelBase::Visibility)) {
        box(ID_SECTION_X)->SetValue(model.IsCrossSectionXVisible());
        box(ID_SECTION_Y)->SetValue(model.IsCrossSectionYVisible());
        box(ID_SECTION_Z)->SetValue(model.IsCrossSectionZVisible());
    }
}

void PropertiesVisualization::OnUnitsChanged() { UpdateCrossSectionControls(); }

// Sets unit labels, steps, ranges and values of the crosshair and thickness sliders. All of them
// are recomputed from the model's millimetres on a unit change, a new scene or a cursor move, so
// no value is converted from one display unit to another.
void PropertiesVisualization::UpdateCrossSectionControls() {
    const ModelBase& model = TheModel();
    const PageLength units;
    const wxString unitLabel = UnitLabel(units.quantity);
    for (int id : {ID_X_UNIT, ID_Y_UNIT, ID_Z_UNIT, ID_THICKNESS_UNIT})
        FindWindow(id)->SetLabel(unitLabel);

    // Both vectors start at zero, so that without a scan the ranges are still computed from
    // defined numbers.
    Vec3 spacing{0.0, 0.0, 0.0};
    if (const ModelBase::ScanObjects* objects = model.GetScanObjectsX())
        objects->GetSpacing(spacing);
    // Depth, then the extents along X and along Y.
    Vec3 size{0.0, 0.0, 0.0};
    model.GetScanSize(size);

    auto slider = [&](int id) { return static_cast<wxSliderCtrlDbl*>(FindWindow(id)); };
    const bool imperial = units.IsImperial();
    for (int id : {ID_X, ID_Y, ID_Z})
        slider(id)->SetIncrementAndDigits(imperial ? 0.1 : 1.0, imperial ? 1 : 0);
    // The thickness moves in coarser steps than the cursor: 5 mm, or 0.2 in imperial units with
    // one decimal.
    slider(ID_THICKNESS)->SetIncrementAndDigits(imperial ? 0.2 : 5.0, imperial ? 1 : 0);

    auto range = [&](int id, double minMm, double maxMm) {
        slider(id)->SetRange(units.ToDisplay(minMm), units.ToDisplay(maxMm));
    };
    // The scan offset shifts the range without changing its length. With an extent of 600 mm and
    // an offset of 100 mm, X runs from -100 to 500.
    range(ID_X, -model.GetScanOffsetX(), size[1] - model.GetScanOffsetX());
    if (model.IsQuickScan())
        range(ID_Y, QuickScanMinY, QuickScanMaxY);
    else
        range(ID_Y, -model.GetScanOffsetY(), size[2] - model.GetScanOffsetY());
    range(ID_Z, -model.GetDepthOffset(), model.GetMaxVisibleDepth());
    // The upper end lies one depth spacing beyond the deepest visible point.
    range(ID_THICKNESS, 0.0, model.GetMaxVisibleDepth() + spacing[2]);

    // The values follow the ranges, so that they meet the new limits. In the opposite order, a
    // value in the new unit could fall outside the range of the old one.
    slider(ID_X)->SetValue(units.ToDisplay(model.GetCursorX()));
    slider(ID_Y)->SetValue(units.ToDisplay(model.GetCursorY()));
    slider(ID_Z)->SetValue(units.ToDisplay(model.GetCursorZ()));
    slider(ID_THICKNESS)->SetValue(units.ToDisplay(model.GetSumUpThickness()));
}

// Climbs the parents to the nearest VisuPanel and returns its view, which may be null. Callers
// must check the result, as OnTimer and OnViewingAngleSelected do.
VisuViewPanel* PropertiesVisualization::FindView() const {
    for (wxWindow* window = GetParent(); window; window = window->GetParent())
        if (auto* panel = wxDynamicCast(window, VisuPanel))
            return panel->GetViewPanel();
    return nullptr;
}

// Retries until the view and its mix-in exist, then attaches the listener and stops the timer.
// Stopping after success keeps the listener from being added a second time on the next tick.
void PropertiesVisualization::OnTimer(wxTimerEvent& event) {
    if (event.GetId() != timer_.GetId())
        return;
    VisuViewPanel* view = FindView();
    if (!view || !view->GetMixIn())
        return;
    view->GetMixIn()->AddListener(&mixInListener_);
    // Remembers the view that got the listener, so that the destructor removes it from the same
    // one without another search through the parents.
    listenedView_ = view;
    timer_.Stop();
}

void PropertiesVisualization::OnColorScheme(wxCommandEvent& event) {
    TheModel().SetColorScheme(event.GetSelection());
}

// Applied on every slider event, so the picture follows the drag. The same goes for the
// transparency.
void PropertiesVisualization::OnContrast(wxCommandEvent& /*event*/) {
    SetStored("CrossSectionContrast", static_cast<wxSliderCtrlDbl*>(FindWindow(ID_CONTRAST))->GetValue());
}

void PropertiesVisualization::OnThreshold(wxCommandEvent& event) {
    // A new threshold means a new surface, which can take a while, so the handler runs inside a
    // busy scope.
    BusyScope busy(event);
    SetStored("SurfaceThreshold", static_cast<wxSliderCtrlDbl*>(FindWindow(ID_THRESHOLD))->GetValue());
}

void PropertiesVisualization::OnTransparency(wxCommandEvent& /*event*/) {
    SetStored("CrossSectionOpacity", static_cast<wxSliderCtrlDbl*>(FindWindow(ID_TRANSPARENCY))->GetValue());
}

// Applies the chosen preset to the 3D camera and redraws. The view number comes from the item's
// data, not from its position in the list.
void PropertiesVisualization::OnViewingAngleSelected(wxCommandEvent& event) {
    auto* choice = wxDynamicCast(FindWindow(ID_VIEWING_ANGLE), wxChoice);
    const int view = static_cast<int>(reinterpret_cast<std::intptr_t>(event.GetClientData()));
    const ViewPreset preset(static_cast<unsigned>(view));
    const CameraViewNames& names = GetCameraViewNames();
    // Leaving the last entry removes it from the list, until a camera movement brings it back
    // through ShowCustomView. With seven names, say, choosing position 2 refills the list with
    // positions 0 to 5 and keeps 2 selected. If the last entry itself was chosen, the list stays
    // as it is, since its position would no longer exist.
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

// Moves the cursor and the section that goes with it. The position is converted to millimetres
// first, as the model knows no display unit.
void PropertiesVisualization::OnCrosshair(wxCommandEvent& event) {
    // Accepts an event only if a slider sent it under its own id, so the value read below belongs
    // to the axis chosen in the switch.
    auto* source = wxDynamicCast(event.GetEventObject(), wxSliderCtrlDbl);
    if (!source || source->GetId() != event.GetId())
        return;
    ModelBase& model = TheModel();
    const double mm = PageLength().ToMillimetres(source->GetValue());
    switch (event.GetId()) {
    case ID_X:
        model.SetCursorX(mm);
        // The Y section stands at an X position, so the X slider moves that section. A quick scan
        // has no Y section to move and just redraws the cursor.
        if (model.IsQuickScan())
            model.RequestRender();
        else
            model.MoveCrossSectionY(mm);
        break;
    case ID_Y:
        model.SetCursorY(mm);
        // Crossed for the same reason: the X section stands at a Y position.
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
    TheModel().SetSumUpThickness(PageLength().ToMillimetres(value));
}

// The event table binds three boxes to this handler, so the default case is the Z section.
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

void PropertiesVisualization::OnEMVisible(wxCommandEvent& event) {
    changeListener_->SetEMVisible(event.IsChecked());
}

// Changes the setting through a transaction object that ends with the function. The mode is read
// from the item's data, and without a selection the invalid value is stored.
void PropertiesVisualization::OnEMMode(wxCommandEvent& /*event*/) {
    auto transaction = TheModel().BeginSettingsTransaction(EMChangeMask);
    transaction->em.proc.mode = SelectedValue<EMSettings::Mode>(em_.mode);
}

void PropertiesVisualization::OnEMData(wxCommandEvent& /*event*/) {
    auto transaction = TheModel().BeginSettingsTransaction(EMChangeMask);
    transaction->em.proc.data = SelectedValue<EMSettings::Data>(em_.data);
}

void PropertiesVisualization::OnEMContrast(wxCommandEvent& event) {
    // Turns percent into tenths: 60 on the slider becomes 6, which SetEMContrast stores as 0.6.
    // The check drops events that come from another object.
    if (event.GetEventObject() == em_.contrast)
        changeListener_->SetEMContrast(static_cast<int>(em_.contrast->GetValue() / 10.0));
}

void PropertiesVisualization::OnEMTransparency(wxCommandEvent& event) {
    if (event.GetEventObject() == em_.transparency)
        changeListener_->SetEMOpacity(static_cast<int>(em_.transparency->GetValue()));
}

void PropertiesVisualization::OnEMRemoveBackground(wxCommandEvent& event) {
    auto transaction = TheModel().BeginSettingsTransaction(EMChangeMask);
    transaction->em.visu.removeBackground = event.IsChecked();
}

// Registers for two sources: the settings history for changed values, and the modules for
// switching the EM group on or off.
PropertiesVisualization::ChangeListener::ChangeListener(PropertiesVisualization& page) : page_(page) {
    TheModel().GetSettingsHistory().AddListener(this);
    App::Modules::GetInstance().AddListener(this);
}

// A notice without settings is ignored; otherwise all EM controls are refreshed, as the event
// isn't searched for what changed.
void PropertiesVisualization::ChangeListener::OnMementoChanged(
    const MementoChangeEvent<User::Settings>& event) {
    if (event.argument != nullptr)
        ApplySettings(*event.argument);
}

// Only the EM module affects this page. Its change alters visibility and enabled states but no
// setting, so the values are left as they are.
void PropertiesVisualization::ChangeListener::OnModuleChange(const App::ModuleEvent& event) {
    if (event.argument != nullptr && event.argument->GetId() == App::ModuleId::KD700_EM_DATA)
        UpdateEMControls();
}

// Refills both EM choices for the kind of scan and then applies the settings, since clearing the
// lists has lost the selections. A quick scan gets just the standard item in each;
// UpdateEMControls then disables a choice with a single item.
void PropertiesVisualization::ChangeListener::RebuildEMChoices(const User::Settings& settings) {
    wxWindowUpdateLocker freeze(&page_);
    const EMControls& em = page_.em_;
    const bool quick = TheModel().IsQuickScan();
    em.mode->Clear();
    AppendItem(em.mode, _("Standard"), EMSettings::Mode::standard);
    if (!quick)
        AppendItem(em.mode, _(".EM Filtered"), EMSettings::Mode::filtered);
    em.data->Clear();
    AppendItem(em.data, _("Standard"), EMSettings::Data::standard);
    if (!quick) {
        AppendItem(em.data, _(".EM data X"), EMSettings::Data::x);
        AppendItem(em.data, _(".EM data Y"), EMSettings::Data::y);
    }
    // A full refresh also puts the viewing angle choice back to its last entry.
    page_.ShowCustomView();
    ApplySettings(settings);
}

// Shows the stored EM settings in the controls. It ends with UpdateEMControls, because the enabled
// states depend on the box that is set here.
void PropertiesVisualization::ChangeListener::ApplySettings(const User::Settings& settings) {
    wxWindowUpdateLocker freeze(&page_);
    const EMControls& em = page_.em_;
    // The box stays clear for a scan without EM data even if the setting says visible; the setting
    // itself isn't changed.
    em.visible->SetValue(ScanHasEMData() && settings.em.visu.visible);
    SelectByItemData(em.mode, static_cast<int>(settings.em.proc.mode.Value()));
    SelectByItemData(em.data, static_cast<int>(settings.em.proc.data.Value()));
    // A contrast of 0.7 is held as the float 0.69999999, which times 10 would be cut to 6. With
    // the epsilon added it gives 7, and the slider shows 70.
    const auto tenths =
        static_cast<int>((static_cast<double>(settings.em.proc.contrast) + FloatEpsilon) * 10.0);
    em.contrast->SetValue(10 * std::clamp(tenths, 0, 100));
    // Transparency is one minus opacity, in percent. The float for 0.8 is slightly above 0.8, so
    // the difference falls just short of 0.2 and would be cut to 19; the epsilon makes it 20.
    const auto transparency =
        static_cast<int>((1.0 - static_cast<double>(settings.em.visu.opacity) + FloatEpsilon) * 100.0);
    em.transparency->SetValue(std::clamp(transparency, 0, 100));
    em.removeBackground->SetValue(settings.em.visu.removeBackground);
    UpdateEMControls();
}

// Shows, hides and enables the EM group. The conditions build on each other: the module shows the
// group, EM data enable the title and the on/off box, the ticked box enables the rest, and the two
// choices also need more than one item.
void PropertiesVisualization::ChangeListener::UpdateEMControls() {
    const EMControls& em = page_.em_;
    const bool module = EMModuleEnabled();
    const bool hasData = module && ScanHasEMData();
    const bool on = hasData && em.visible->GetValue();
    const bool modeOn = on && em.mode->GetCount() > 1;
    const bool dataOn = on && em.data->GetCount() > 1;

    wxWindowUpdateLocker freeze(&page_);
    // The last argument makes the search recursive, so the grid is found even if it sits in a
    // nested sizer.
    page_.GetSizer()->Show(em.grid, module, true);
    for (wxSizerItem* item : em.grid->GetChildren()) {
        wxWindow* window = item->GetWindow();
        // Spacers in the grid have no window to enable.
        if (!window)
            continue;
        if (window == em.title || window == em.visible)
            window->Enable(hasData);
        else if (window == em.mode || window == em.modeLabel)
            window->Enable(modeOn);
        else if (window == em.data || window == em.dataLabel)
            window->Enable(dataOn);
        else
            window->Enable(on);
    }
    // Showing or hiding the grid doesn't move its neighbours, so the page is laid out again.
    page_.Layout();
    // The pictogram follows the box and the module. It is skipped while there is no current info
    // panel.
    if (InfoPanel* info = InfoPanel::GetCurrent())
        info->ShowEMPictogram(em.visible->GetValue() && module);
}

// Stores the visibility and then sets the pictogram directly. The inner block ends the transaction
// first, so the pictogram is set after whatever the change has triggered and has the last word.
void PropertiesVisualization::ChangeListener::SetEMVisible(bool visible) {
    {
        auto transaction = TheModel().BeginSettingsTransaction(EMChangeMask);
        transaction->em.visu.visible = visible;
    }
    if (InfoPanel* info = InfoPanel::GetCurrent())
        info->ShowEMPictogram(visible);
}

// Takes tenths, not percent: 6 is stored as 0.6, and the result is kept within 0 to 1.
void PropertiesVisualization::ChangeListener::SetEMContrast(int tenths) {
    auto transaction = TheModel().BeginSettingsTransaction(EMChangeMask);
    transaction->em.proc.contrast = std::clamp(static_cast<float>(tenths) / 10.0f, 0.0f, 1.0f);
}

// Takes the slider's transparency in percent and stores the opposite: 25 becomes an opacity of
// 0.75. ApplySettings does the reverse.
void PropertiesVisualization::ChangeListener::SetEMOpacity(int transparency) {
    auto transaction = TheModel().BeginSettingsTransaction(EMChangeMask);
    transaction->em.visu.opacity = std::clamp(1.0f - static_cast<float>(transparency) / 100.0f, 0.0f, 1.0f);
}

void PropertiesVisualization::OnUpdateScheme(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || AnySectionVisible(TheModel()));
}

// The threshold shapes the 3D surface, so a surface has to be visible. In a quick scan the Y
// surface doesn't count, whatever its flag says.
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

// Quick scans offer no Y section, so the box is disabled for them even in 3D.
void PropertiesVisualization::OnUpdateSectionY(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is3DRenderingEnabled() && !TheModel().IsQuickScan());
}

// Crossed like the slider handler: the X position places the Y section, so in 3D the row needs
// that section to be visible.
void PropertiesVisualization::OnUpdateX(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || TheModel().IsCrossSectionYVisible());
}

// The counterpart for Y, which places the X section.
void PropertiesVisualization::OnUpdateY(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || TheModel().IsCrossSectionXVisible());
}

// Covers the depth row and the thickness row, since the id range runs from the Z label to the
// thickness unit; both act on the Z section.
void PropertiesVisualization::OnUpdateZ(wxUpdateUIEvent& event) {
    event.Enable(TheModel().Is2DRenderingEnabled() || TheModel().IsCrossSectionZVisible());
}
