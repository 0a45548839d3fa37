/*
 * Shows the cursor position, depth and thickness from the model in the units the user has chosen.
 * CreateControls builds the labels and then registers two observers, one with the model and one
 * with the units selector; the model's cursor and thickness changes lead to UpdateReadings. A red
 * label beside the depth previews what another permittivity would give, until the next reading
 * clears it. The newest panel is also reachable through GetCurrent.
 */
#include "pc/workspace/InfoPanel.h"

#include "base/model/Model.h"
#include "pc/wx/FontLabel.h"
#include "pc/wx/GuiHelpers.h"

#include <wx/gbsizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/strconv.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(InfoPanel, wxPanel);

namespace {

// The panel constructed last, or null once that one is destroyed; it does not own the panel.
InfoPanel* current = nullptr;

// The converter works on bytes, so the length is given in bytes: three char16_t units make 6.
wxString ToWx(const std::u16string& text) {
    return wxString(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(),
                    text.size() * sizeof(char16_t));
}

// Short lengths in mm or inches, long ones (a quick scan's position) in
// metres or feet; the model gives millimetres.
struct Lengths {
    const UnitsSelector::Unit millimetre = UnitsSelector::Unit::Millimeter(0);
    const UnitsSelector::Unit inch = UnitsSelector::Unit::Inch(1);
    const UnitsSelector::Unit metre = UnitsSelector::Unit::Meter(3);
    const UnitsSelector::Unit foot = UnitsSelector::Unit::Foot(2);

    // The quantity points at the units inside this object and must not outlive it. A temporary
    // Lengths lasts until the end of the full expression, which is long enough to format one
    // value.
    UnitsSelector::Quantity Short() const { return {0.0, &millimetre, &inch}; }
    UnitsSelector::Quantity Long() const { return {0.0, &metre, &foot}; }
};

// Format is given metres, so 50 mm is passed as 0.05.
wxString FormatMm(UnitsSelector::Quantity quantity, double mm) { return ToWx(quantity.Format(mm / 1000.0)); }

wxString UnitLabel(const UnitsSelector::Quantity& quantity) {
    return "[" + ToWx(quantity.GetUnitName()) + "]";
}

wxFont ReadingFont(wxFontWeight weight) {
    const wxFont normal = *wxNORMAL_FONT;
    return wxFont(12, normal.GetFamily(), normal.GetStyle(), weight, normal.GetUnderlined(),
                  normal.GetFaceName());
}

} // namespace

// Makes the observers without registering them and creates no controls. Until CreateControls has
// run, the destructor has nothing to unregister.
InfoPanel::InfoPanel()
    : modelObserver_(std::make_unique<ModelObserver>(*this)),
      unitsObserver_(std::make_unique<UnitsObserver>(*this)) {
    current = this;
}

InfoPanel::InfoPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : InfoPanel() {
    Create(parent, id, position, size, style, wxPanelNameStr);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
}

InfoPanel::~InfoPanel() {
    // The model and the selector hold plain pointers to the observers, so these are removed before
    // the members that own them are destroyed.
    if (registered_) {
        Model::GetInstance()->RemoveView(modelObserver_.get());
        UnitsSelector::GetInstance().RemoveObserver(unitsObserver_.get());
    }
    // The pages reach the panel through this pointer; it must not outlive it.
    if (current == this)
        current = nullptr;
}

InfoPanel* InfoPanel::GetCurrent() { return current; }

void InfoPanel::CreateControls() {
    auto* sizer = new wxGridBagSizer(0, 0);
    sizer->SetEmptyCellSize(wxSize(1, 20));
    const wxFont bold = ReadingFont(wxFONTWEIGHT_BOLD);
    const wxFont normal = ReadingFont(wxFONTWEIGHT_NORMAL);
    constexpr int Border = wxLEFT | wxRIGHT | wxBOTTOM;
    constexpr int Centred = wxALIGN_CENTER_VERTICAL;

    auto label = [&](const wxString& text, int row) {
        sizer->Add(CreateFontLabel(this, text, bold), wxGBPosition(row, 0), wxDefaultSpan, Centred | Border,
                   5);
    };
    // Right-aligned with a fixed width, so the label keeps its size when a reading gains or loses
    // digits. The unit labels below have no such flag and follow their text.
    auto value = [&](int id, int width, int row, int column) {
        auto* item = new wxStaticText(this, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                                      wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        item->SetFont(bold);
        sizer->Add(item, wxGBPosition(row, column), wxDefaultSpan, Centred | wxEXPAND | Border, 5);
        return item;
    };
    auto unit = [&](int id, int row, int column) {
        auto* item = new wxStaticText(this, id, wxEmptyString);
        item->SetFont(normal);
        sizer->Add(item, wxGBPosition(row, column), wxDefaultSpan, Centred | Border, 5);
        return item;
    };
    // A picture missing from the resource archive leaves its place empty.
    auto pictogram = [&](const char* name, int row) {
        auto* item =
            new wxStaticBitmap(this, wxID_STATIC, GetResourceBitmap(name), wxDefaultPosition, wxSize(11, 16));
        sizer->Add(item, wxGBPosition(row, 4), wxDefaultSpan, Centred | Border, 5);
    };

    label(_("X"), 0);
    xValue_ = value(ID_X, 50, 0, 1);
    xUnit_ = unit(ID_X_UNIT, 0, 2);
    sizer->Add(20, 5, wxGBPosition(0, 3), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    pictogram(DepthPictogram, 0);
    depthValue_ = value(ID_DEPTH, 40, 0, 5);
    depthUnit_ = unit(ID_DEPTH_UNIT, 0, 6);
    depthPreview_ = new wxStaticText(this, wxID_STATIC, wxEmptyString, wxDefaultPosition, wxSize(40, -1));
    depthPreview_->SetFont(bold);
    depthPreview_->SetForegroundColour(wxColour(255, 0, 0));
    sizer->Add(depthPreview_, wxGBPosition(0, 7), wxDefaultSpan, Centred | wxEXPAND | Border, 5);

    label(_("Y"), 1);
    yValue_ = value(ID_Y, 40, 1, 1);
    yUnit_ = unit(ID_Y_UNIT, 1, 2);
    sizer->Add(20, 5, wxGBPosition(1, 3), wxDefaultSpan, wxALIGN_CENTER | wxALL, 5);
    pictogram(ThicknessPictogram, 1);
    thicknessValue_ = value(ID_THICKNESS, 40, 1, 5);
    thicknessUnit_ = unit(ID_THICKNESS_UNIT, 1, 6);

    emPictogram_ = new wxStaticBitmap(this, wxID_STATIC, GetResourceBitmap(EMPictogram), wxDefaultPosition,
                                      wxSize(11, 26));
    // Spans both reading rows and keeps its space while hidden, so showing the pictogram does not
    // shift the readings.
    sizer->Add(emPictogram_, wxGBPosition(0, 8), wxGBSpan(2, 1),
               wxALIGN_CENTER | wxALL | wxFIXED_MINSIZE | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    sizer->Add(15, 5, wxGBPosition(0, 9), wxGBSpan(2, 1));
    sizer->Add(new wxStaticLine(this, wxID_STATIC), wxGBPosition(2, 0), wxGBSpan(1, 10), wxEXPAND | wxBOTTOM,
               5);
    // Column 3 holds only spacers; letting it grow pushes the depth and thickness group away from
    // X and Y.
    sizer->AddGrowableCol(3);
    SetSizer(sizer);

    // Registered last, when every label that a notification would write to exists.
    Model::GetInstance()->AddView(modelObserver_.get());
    UnitsSelector::GetInstance().AddObserver(unitsObserver_.get());
    registered_ = true;
    emPictogram_->Hide();
}

// Reads everything afresh from the model. On a quick scan only X changes to metres or feet; Y,
// depth and thickness stay in millimetres or inches.
void InfoPanel::UpdateReadings() {
    if (!xValue_)
        return;
    ModelBase* model = Model::GetInstance();
    const Lengths lengths;
    const UnitsSelector::Quantity shortLength = lengths.Short();
    const UnitsSelector::Quantity position = model->IsQuickScan() ? lengths.Long() : shortLength;
    thicknessValue_->SetLabel(FormatMm(shortLength, model->GetSumUpThickness()));
    xValue_->SetLabel(FormatMm(position, model->GetCursorX()));
    yValue_->SetLabel(FormatMm(shortLength, model->GetCursorY()));
    const double depth = model->GetCursorZ();
    // A negative depth is shown as a dash, with no number.
    depthValue_->SetLabel(depth < 0.0 ? wxString("-") : FormatMm(shortLength, depth));
    // The preview was worked out from the previous reading, so it is dropped here.
    depthPreview_->SetLabel(wxEmptyString);
    for (wxStaticText* label : {thicknessUnit_, yUnit_, depthUnit_})
        label->SetLabel(UnitLabel(shortLength));
    xUnit_->SetLabel(UnitLabel(position));
    // Unit names and values differ in width: the side bar makes room.
    InvalidateBestSize();
    // Inside a sizer the parent must lay out again, as the panel cannot widen itself; otherwise
    // only its own contents are arranged.
    if (GetContainingSizer())
        GetParent()->Layout();
    else
        Layout();
}

// Shows the depth the cursor would have with another permittivity, without changing the model. The
// permittivity must be above zero, since it is a divisor under a square root.
void InfoPanel::PreviewPermittivity(double permittivity) {
    if (!depthPreview_)
        return;
    ModelBase* model = Model::GetInstance();
    const double offset = model->GetTotalDepthOffset();
    const double depth = model->GetCursorZ();
    // The offset is added before scaling and taken off afterwards, because the root of old over
    // new applies to the whole distance. With offset 10, depth 50 and a change from 4 to 9, 60
    // times 2/3 less 10 gives 30 mm.
    const double preview = (offset + depth) * std::sqrt(model->GetPermittivity() / permittivity) - offset;
    const wxString text = preview < 0.0 ? wxString("-") : FormatMm(Lengths().Short(), preview);
    // Compares the formatted texts, so a change too small to alter the shown digits leaves the
    // preview empty.
    depthPreview_->SetLabel(text == depthValue_->GetLabel() ? wxString() : text);
}

void InfoPanel::ShowEMPictogram(bool show) {
    if (emPictogram_)
        emPictogram_->Show(show);
}

wxString InfoPanel::GetPreviewText() const { return depthPreview_ ? depthPreview_->GetLabel() : wxString(); }
bool InfoPanel::IsEMPictogramShown() const { return emPictogram_ && emPictogram_->IsShown(); }

// Other kinds of model change are ignored, which spares the panel a new layout when none of its
// readings is concerned.
void InfoPanel::ModelObserver::OnModelChanged(int changeType) {
    if (changeType == ModelBase::CursorPosition || changeType == ModelBase::SumUpThickness ||
        changeType == ModelBase::All)
        panel_.UpdateReadings();
}
