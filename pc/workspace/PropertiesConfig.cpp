/*
 * Builds the page for showing, hiding and colouring parts of the scan view from two tables,
 * VisibilityRows and ColourRows, the latter pointing into the shared list of ColourKeys. User
 * input goes from a control's event to the model's setter, and colours picked on the page are also
 * written to the configuration. In the other direction, OnModelChanged reads the model back into
 * the controls. Whether a control is enabled is decided apart from this, by a rule tested in
 * update events.
 */
#include "pc/workspace/PropertiesConfig.h"

#include "base/model/Model.h"
#include "pc/shell/AppConfig.h"
#include "pc/workspace/ColourKeys.h"
#include "pc/wx/ColourSwatchButton.h"
#include "pc/wx/FontLabel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/gbsizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(PropertiesConfig, PropertiesFrame);

namespace {

// When a label or control of the page is enabled.
using Rule = bool (*)(const ModelBase&);
bool Always(const ModelBase&) { return true; }
bool In2D(const ModelBase& m) { return m.Is2DRenderingEnabled(); }
bool In3D(const ModelBase& m) { return m.Is3DRenderingEnabled(); }
bool NotQuick(const ModelBase& m) { return !m.IsQuickScan(); }
// False only for a quick scan without 3D rendering.
bool In3DOrNotQuick(const ModelBase& m) { return m.Is3DRenderingEnabled() || !m.IsQuickScan(); }
bool In3DNotQuick(const ModelBase& m) { return m.Is3DRenderingEnabled() && !m.IsQuickScan(); }
bool In2DQuick(const ModelBase& m) { return m.Is2DRenderingEnabled() && m.IsQuickScan(); }
bool WithData(const ModelBase& m) { return m.HasScanData(); }

// Ties one check box to its model property through member pointers, which the handlers call with
// ->*. The initial value is what the box shows until RefreshVisibility first reads the model.
struct VisibilityBox {
    int id;
    void (ModelBase::*setter)(bool);
    bool (ModelBase::*getter)() const;
    bool initial;
    Rule enabled;
};

// The label has a rule of its own because the two boxes can differ: for a quick scan in 3D, the
// Surface label and its X box are enabled while the Y box is not.
struct VisibilityRow {
    const char* label;
    int labelId;
    Rule labelEnabled;
    VisibilityBox x;
    VisibilityBox y; // id 0: a row with one box
};

using M = ModelBase;
// The order here is the order on the page. Events and refreshes find a box by its id, so each box
// needs a different one.
const VisibilityRow VisibilityRows[] = {
    {wxTRANSLATE("Surface"),
     12009,
     In3DOrNotQuick,
     {12010, &M::SetSurfaceXVisible, &M::IsSurfaceXVisible, true, In3DOrNotQuick},
     {12011, &M::SetSurfaceYVisible, &M::IsSurfaceYVisible, true, NotQuick}},
    {wxTRANSLATE("Outline"),
     12012,
     In3D,
     {12013, &M::SetOutlineXVisible, &M::IsOutlineXVisible, true, In3D},
     {12014, &M::SetOutlineYVisible, &M::IsOutlineYVisible, true, In3DNotQuick}},
    {wxTRANSLATE("Grid"), wxID_ANY, Always, {12015, &M::SetGridVisible, &M::IsGridVisible, true, Always}, {}},
    {wxTRANSLATE("Start Point"),
     12016,
     In3D,
     {12017, &M::SetStartPointVisible, &M::IsStartPointVisible, true, In3D},
     {}},
    {wxTRANSLATE("Drill-Hole Markers"),
     12018,
     In2D,
     {12019, &M::SetDrillholeMarkersVisible, &M::AreDrillholeMarkersVisible, false, In2D},
     {}},
    {wxTRANSLATE("Annotation Markers"),
     12020,
     In2D,
     {12021, &M::SetAnnotationMarkersVisible, &M::AreAnnotationMarkersVisible, false, In2D},
     {}},
    {wxTRANSLATE("QSR Markers"),
     12022,
     In2DQuick,
     {12023, &M::SetQsrMarkersVisible, &M::AreQsrMarkersVisible, false, In2DQuick},
     {}},
};

// A colour row: the index of its colour key (and of the Y key, -1 for none).
struct ColourRow {
    const char* label;
    Rule labelEnabled;
    // Indexes both ColourKeys() and pickers_.
    int x;
    Rule xEnabled;
    int y;
    // May be null only where y is -1: EnableBy's handler calls the rule without a check, and
    // CreateControls makes no Y picker for such a row.
    Rule yEnabled;
};

// The numbers rely on the order of ColourKeys(); moving an entry there would tie a row to another
// colour.
const ColourRow ColourRows[] = {
    {wxTRANSLATE("Surface"), In3D, 0, In3D, 1, In3DNotQuick},
    {wxTRANSLATE("Outline"), In3D, 2, In3D, 3, In3DNotQuick},
    {wxTRANSLATE("Grid"), Always, 4, Always, -1, nullptr},
    {wxTRANSLATE("Start Point"), In3D, 5, In3D, -1, nullptr},
    {wxTRANSLATE("Crosshair"), In2D, 6, In2D, -1, nullptr},
    {wxTRANSLATE("Unscanned Area"), NotQuick, 7, NotQuick, -1, nullptr},
    {wxTRANSLATE("Invalid Area"), WithData, 8, Always, -1, nullptr},
    {wxTRANSLATE("Depth Marker"), In2D, 9, In2D, -1, nullptr},
    {wxTRANSLATE("Drill-Hole Markers"), In2D, 10, In2D, -1, nullptr},
    {wxTRANSLATE("Annotation Markers"), In2D, 11, In2D, -1, nullptr},
    {wxTRANSLATE("QSR Markers"), In2DQuick, 12, In2DQuick, -1, nullptr},
};

// Follows the rows' indices 0 to 12. The background is set with a choice, not a swatch, so it has
// no row in the table.
constexpr std::size_t BackgroundKey = 13;

// wxWidgets sends update events by itself, mostly in idle time, so a change of scan or rendering
// mode reaches the controls with no explicit refresh. The rule is captured by value and outlives
// this call.
void EnableBy(wxWindow* window, Rule rule) {
    window->Bind(wxEVT_UPDATE_UI,
                 [rule](wxUpdateUIEvent& event) { event.Enable(rule(*Model::GetInstance())); });
}

// The length is passed along, so the key need not end in a null character.
wxString KeyName(const ColourKey& entry) { return wxString::FromUTF8(entry.key.data(), entry.key.size()); }

// The unused second box of a one-box row has id 0, so 0 is no id to search for.
const VisibilityBox* FindBox(int id) {
    for (const VisibilityRow& row : VisibilityRows)
        for (const VisibilityBox* box : {&row.x, &row.y})
            if (box->id == id)
                return box;
    return nullptr;
}

} // namespace

PropertiesConfig::PropertiesConfig(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                   const wxSize& size, long style) {
    Create(parent, id, position, size, style);
}

bool PropertiesConfig::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                              long style) {
    // The window has to exist before CreateControls can use it as a parent.
    PropertiesFrame::Create(parent, id, position, size, style);
    CreateControls();
    return true;
}

// The lambdas share the row counter by reference. rowLabel leaves it alone and controls moves it
// on, so each label must be followed by its controls, or the next label would land in the same
// cell.
void PropertiesConfig::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxGridBagSizer();
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    int row = 0;

    auto heading = [&](const wxString& text) {
        grid->Add(CreateBoldLabel(this, text), wxGBPosition(row++, 0), wxGBSpan(1, 3), wxALL, 5);
    };
    auto columnHeadings = [&]() {
        grid->Add(5, 5, wxGBPosition(row, 0));
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        // The headings have the check boxes' width of 25 and the same side borders, so X and Y
        // stand above their columns.
        for (const wxString& axis : {_("X"), _("Y")})
            pair->Add(new wxStaticText(this, wxID_STATIC, axis, wxDefaultPosition, wxSize(25, -1)), 0,
                      wxLEFT | wxRIGHT, 3);
        grid->Add(pair, wxGBPosition(row++, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    };
    auto rowLabel = [&](const char* text, int id, Rule rule) {
        // The tables hold text only marked with wxTRANSLATE; the translation is looked up here,
        // when the page is built.
        auto* label = new wxStaticText(this, id, wxGetTranslation(text));
        EnableBy(label, rule);
        grid->Add(label, wxGBPosition(row, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    };
    auto controls = [&](std::initializer_list<wxWindow*> windows) {
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* window : windows)
            pair->Add(window, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
        grid->Add(pair, wxGBPosition(row++, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    };

    heading(_("Show/Hide"));
    columnHeadings();
    for (const VisibilityRow& visibility : VisibilityRows) {
        rowLabel(visibility.label, visibility.labelId, visibility.labelEnabled);
        auto box = [&](const VisibilityBox& spec) -> wxWindow* {
            auto* check = new wxCheckBox(this, spec.id, wxEmptyString, wxDefaultPosition, wxSize(25, -1));
            check->SetValue(spec.initial);
            EnableBy(check, spec.enabled);
            check->Bind(wxEVT_CHECKBOX, &PropertiesConfig::OnCheckBox, this);
            return check;
        };
        // A braced list is evaluated from left to right, so the X box is created before the Y box
        // and comes first in the tab order.
        if (visibility.y.id)
            controls({box(visibility.x), box(visibility.y)});
        else
            controls({box(visibility.x)});
    }

    grid->Add(new wxStaticLine(this), wxGBPosition(row++, 0), wxGBSpan(1, 3), wxEXPAND | wxALL, 5);
    heading(_("Colours"));
    columnHeadings();
    const auto& keys = ColourKeys();
    for (const ColourRow& colours : ColourRows) {
        rowLabel(colours.label, wxID_ANY, colours.labelEnabled);
        auto picker = [&](int index, Rule rule) -> wxWindow* {
            // The swatch starts with the key's initial colour, and RefreshColours later replaces
            // it with the model's.
            auto* button = new ColourSwatchButton(this, keys[index].id, keys[index].initialColour);
            pickers_[index] = button;
            EnableBy(button, rule);
            button->Bind(wxEVT_COLOURPICKER_CHANGED, &PropertiesConfig::OnColourChanged, this);
            return button;
        };
        if (colours.y >= 0)
            controls({picker(colours.x, colours.xEnabled), picker(colours.y, colours.yEnabled)});
        else
            controls({picker(colours.x, colours.xEnabled)});
    }

    rowLabel(wxTRANSLATE("Background"), wxID_ANY, Always);
    auto* background = new wxChoice(this, ID_BACKGROUND);
    background->Append(_("White"));
    background->Append(_("Black"));
    background->SetSelection(0);
    background->Bind(wxEVT_CHOICE, &PropertiesConfig::OnBackground, this);
    grid->Add(background, wxGBPosition(row++, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    auto* defaults = new wxButton(this, ID_DEFAULT_COLOURS, _("Default Colours"));
    defaults->Bind(wxEVT_BUTTON, &PropertiesConfig::OnDefaultColours, this);
    grid->Add(defaults, wxGBPosition(row++, 0), wxGBSpan(1, 3), wxALL, 5);

    // Spare width goes to the outer columns, so the controls in the middle one keep their natural
    // width.
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(2);
    Init();
}

void PropertiesConfig::OnModelChanged(int changeType) {
    // Two separate tests, since All has to refresh both groups.
    if (changeType == ModelBase::Visibility || changeType == ModelBase::All)
        RefreshVisibility();
    if (changeType == ModelBase::Colors || changeType == ModelBase::All)
        RefreshColours();
}

void PropertiesConfig::RefreshVisibility() {
    const ModelBase* model = Model::GetInstance();
    for (const VisibilityRow& row : VisibilityRows)
        for (const VisibilityBox* box : {&row.x, &row.y})
            if (box->id)
                if (auto* check = wxDynamicCast(FindWindow(box->id), wxCheckBox))
                    check->SetValue((model->*box->getter)());
}

void PropertiesConfig::RefreshColours() {
    const ModelBase* model = Model::GetInstance();
    const auto& keys = ColourKeys();
    // Covers the swatches only; the background choice is handled below.
    for (std::size_t i = 0; i < pickers_.size(); ++i)
        if (auto* picker = dynamic_cast<ColourSwatchButton*>(FindWindow(keys[i].id)))
            picker->SetColour((model->*keys[i].getter)());
    if (auto* background = wxDynamicCast(FindWindow(ID_BACKGROUND), wxChoice)) {
        const wxColour colour = model->GetBackgroundColor();
        // A background that is neither white nor black leaves the choice with nothing selected.
        background->SetSelection(colour == *wxWHITE ? 0 : colour == *wxBLACK ? 1 : wxNOT_FOUND);
    }
}

void PropertiesConfig::OnCheckBox(wxCommandEvent& event) {
    if (const VisibilityBox* box = FindBox(event.GetId()))
        (Model::GetInstance()->*box->setter)(event.IsChecked());
}

void PropertiesConfig::OnColourChanged(wxColourPickerEvent& event) {
    const auto& keys = ColourKeys();
    // Swatch ids come from the same list, so the id leads back to the key's name and setter.
    const auto entry =
        std::find_if(keys.begin(), keys.end(), [&](const ColourKey& key) { return key.id == event.GetId(); });
    if (entry == keys.end())
        return;
    // The model takes the colour even when the store could not keep it.
    GetConfig().WriteColour(KeyName(*entry), event.GetColour());
    (Model::GetInstance()->*entry->setter)(event.GetColour());
}

void PropertiesConfig::OnBackground(wxCommandEvent& event) {
    // Matches the order in which CreateControls appended the entries: 0 is white, 1 is black.
    const wxColour colour = event.GetSelection() == 0 ? *wxWHITE : *wxBLACK;
    const ColourKey& entry = ColourKeys()[BackgroundKey];
    GetConfig().WriteColour(KeyName(entry), colour);
    (Model::GetInstance()->*entry.setter)(colour);
}

void PropertiesConfig::OnDefaultColours(wxCommandEvent& /*event*/) {
    // Shows the busy cursor until the function returns.
    wxBusyCursor busy;
    ModelBase* model = Model::GetInstance();
    // Goes through the whole key list, so the background is reset along with the swatch colours.
    // The default colour is a separate field from the initial colour a swatch is created with.
    for (const ColourKey& entry : ColourKeys())
        (model->*entry.setter)(entry.defaultColour);
}
