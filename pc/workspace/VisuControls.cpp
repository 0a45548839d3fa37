/*
 * Builds the analysis page's side bar and keeps its buttons in step with the model. CreateControls
 * lays everything out in one pass: the info panel, the scrolling button column, then the popup
 * area with its property pages, which AddPopup joins to their buttons. The order matters, since a
 * page needs both its button and the popup area to exist first. The last step sends the parameters
 * button a press, so the bar starts with a page chosen. From then on the update handlers read the
 * model to enable buttons and to show the current view mode.
 */
#include "pc/workspace/VisuControls.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "pc/shell/StartupRules.h"
#include "pc/workspace/InfoPanel.h"
#include "pc/workspace/PropertiesConfig.h"
#include "pc/workspace/PropertiesInfo.h"
#include "pc/workspace/PropertiesMarkers.h"
#include "pc/workspace/PropertiesParam.h"
#include "pc/workspace/PropertiesTools.h"
#include "pc/workspace/PropertiesVisualization.h"
#include "pc/workspace/VisuButton.h"

#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>

// Creation by class name goes through the default constructor, which builds nothing: the control
// pointers stay null until CreateControls runs.
wxIMPLEMENT_DYNAMIC_CLASS(VisuControls, PopupContainerPanel);

// Update events travel from the buttons up the parent chain to this panel, where the id picks the
// handler. Clicks on the view mode and snapshots buttons have no entry here; VisuPanel's table
// handles them.
wxBEGIN_EVENT_TABLE(VisuControls, PopupContainerPanel)
    EVT_UPDATE_UI(VisuControls::ID_SNAPSHOTS, VisuControls::OnUpdateSnapshots)
        EVT_UPDATE_UI(VisuControls::ID_INFO, VisuControls::OnUpdateInfo)
            EVT_UPDATE_UI(VisuControls::ID_VIEW_MODE, VisuControls::OnUpdateViewMode) wxEND_EVENT_TABLE()

                VisuControls::VisuControls(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                           const wxSize& size, long style)
    : PopupContainerPanel(parent, id, position, size, style) {
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
}

void VisuControls::CreateControls() {
    SetBackgroundColour(wxColour(255, 255, 255));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    infoPanel_ = new InfoPanel(this, InfoPanel::ID, wxDefaultPosition, wxDefaultSize, 0);
    sizer->Add(infoPanel_, 0, wxEXPAND | wxTOP, 5);

    auto* content =
        new wxPanel(this, ID_CONTENT, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    sizer->Add(content, 1, wxEXPAND, 0);
    auto* contentSizer = new wxBoxSizer(wxHORIZONTAL);
    content->SetSizer(contentSizer);

    // At the least window size the buttons are taller than the page: the
    // column then scrolls, with its scroll bar beside the buttons.
    auto* column = new wxScrolledWindow(content, ID_BUTTON_COLUMN, wxDefaultPosition, wxDefaultSize,
                                        wxCLIP_CHILDREN | wxNO_BORDER | wxTAB_TRAVERSAL |
                                            wxFULL_REPAINT_ON_RESIZE | wxVSCROLL);
    // A horizontal rate of 0 turns sideways scrolling off; vertically the column moves in steps of
    // 10 pixels.
    column->SetScrollRate(0, 10);
    contentSizer->Add(column, 0, wxEXPAND, 0);
    auto* columnSizer = new wxBoxSizer(wxVERTICAL);
    column->SetSizer(columnSizer);

    const wxSize buttonSize(100, 50);
    constexpr long ButtonStyle = wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE;
    // The borders argument picks the sides that get the 5 pixel margin. A button followed by a
    // spacer leaves out wxBOTTOM, because the spacer brings its own margin.
    auto place = [&](VisuButton* button, const wxString& label, int borders) {
        button->SetLabel(label);
        button->SetBackgroundColour(wxColour(255, 0, 0));
        columnSizer->Add(button, 0, wxEXPAND | borders, 5);
    };
    auto popup = [&](int id, const wxString& label, int borders) {
        auto* button = new VisuButtonPopup(column, id, wxDefaultPosition, buttonSize, ButtonStyle);
        place(button, label, borders);
        return button;
    };
    // With proportion 0 the gap is fixed at 5 + 5 + 5 = 15 pixels, against 5 between buttons of
    // one group. Proportion 1 also takes the height left over, which pushes the info button to the
    // bottom.
    auto spacer = [&](int proportion) {
        columnSizer->Add(5, 5, proportion, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    };

    viewMode_ = new VisuButtonOptions(column, ID_VIEW_MODE, wxDefaultPosition, buttonSize, ButtonStyle);
    place(viewMode_, _("2D\n3D"), wxRIGHT);
    spacer(0);
    parameters_ = popup(ID_PARAMETERS, _("Param."), wxBOTTOM | wxRIGHT);
    visualization_ = popup(ID_VISUALIZATION, _("Visu-\nalization"), wxBOTTOM | wxRIGHT);
    config_ = popup(ID_CONFIG, _("Config."), wxBOTTOM | wxRIGHT);
    tools_ = popup(ID_TOOLS, _("Tools"), wxRIGHT);
    spacer(0);
    drillholes_ = popup(ID_DRILLHOLES, _("Drill-\nholes"), wxBOTTOM | wxRIGHT);
    annotations_ = popup(ID_ANNOTATIONS, _("Anno-\ntations"), wxRIGHT);
    spacer(0);
    // A plain button without a page in the popup area: its click opens a modal dialog from
    // VisuPanel.
    snapshots_ = new VisuButton(column, ID_SNAPSHOTS, wxDefaultPosition, buttonSize, ButtonStyle);
    place(snapshots_, "Snapshots...", wxRIGHT);
    spacer(1);
    info_ = popup(ID_INFO, "Info", wxBOTTOM | wxRIGHT);
    // The width of the vertical scroll bar is reserved even while the bar is hidden, so that its
    // appearance takes no room from the buttons. The height of -1 sets no minimum, which lets the
    // column shrink and scroll.
    column->SetMinSize(
        wxSize(columnSizer->CalcMin().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, column), -1));

    popupArea_ = new wxPanel(content, ID_POPUP_AREA, wxDefaultPosition, wxSize(300, 600),
                             wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
    contentSizer->Add(popupArea_, 1, wxEXPAND | wxBOTTOM | wxRIGHT, 5);
    popupArea_->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    popupArea_->SetBackgroundColour(wxPanel::GetClassDefaultAttributes().colBg);

    // The property pages join their buttons here as they are built; until
    // then a button opens an empty area.
    AddPopup(parameters_, new PropertiesParam(popupArea_, PropertiesParam::ID));
    AddPopup(visualization_, new PropertiesVisualization(popupArea_, PropertiesVisualization::ID));
    AddPopup(config_, new PropertiesConfig(popupArea_));
    AddPopup(tools_, new PropertiesTools(popupArea_));
    AddPopup(drillholes_, new PropertiesDrillHoles(popupArea_));
    AddPopup(annotations_, new PropertiesAnnotations(popupArea_));
    // Outside developer mode the info button gets no page, so it has to be hidden along with the
    // snapshots button.
    if (IsDevMode()) {
        AddPopup(info_, new PropertiesInfo(popupArea_));
    } else {
        snapshots_->Hide();
        info_->Hide();
    }

    Init();
    infoPanel_->UpdateReadings();

    wxCommandEvent open(wxEVT_BUTTON, ID_PARAMETERS);
    open.SetEventObject(parameters_);
    open.SetInt(1);
    parameters_->Command(open);
}

void VisuControls::OnUpdateSnapshots(wxUpdateUIEvent& event) {
    event.Enable(Model::GetInstance()->EditsCanBeKept());
}

void VisuControls::OnUpdateInfo(wxUpdateUIEvent& event) {
    event.Enable(static_cast<bool>(Model::GetInstance()->GetCurrentScan()));
}

void VisuControls::OnUpdateViewMode(wxUpdateUIEvent& event) {
    const ModelBase* model = Model::GetInstance();
    const bool view2D = model->Is2DRenderingEnabled();
    const bool view3D = model->Is3DRenderingEnabled();
    // Selection 0 is 2D and 1 is 3D, in the order of the label's lines. While neither or both
    // renderings are enabled there is no single answer, and the last selection stays.
    if (view2D != view3D)
        viewMode_->SetSelection(view2D ? 0 : 1);
    event.Skip();
}
