#pragma once

#include "pc/workspace/PopupContainerPanel.h"

class InfoPanel;
class VisuButton;
class VisuButtonOptions;
class VisuButtonPopup;
class wxUpdateUIEvent;

// The side bar of the analysis page: the info panel above a column of
// buttons, and beside the buttons the area that shows the pressed button's
// property page. Goes away only with its parent.
class VisuControls : public PopupContainerPanel {
public:
    enum Ids {
        ID_POPUP_AREA = 11000,
        ID_BUTTON_COLUMN = 11002,
        ID_CONTENT = 11003,
        ID_VIEW_MODE = 11063,
        ID_PARAMETERS = 11064,
        ID_VISUALIZATION = 11065,
        ID_CONFIG = 11066,
        ID_TOOLS = 11067,
        ID_DRILLHOLES = 11068,
        ID_ANNOTATIONS = 11069,
        ID_SNAPSHOTS = 11070,
        ID_INFO = 11071
    };

    VisuControls() = default;
    VisuControls(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);

    void CreateControls();
    // Does nothing: the side bar lives as long as the analysis page.
    bool Destroy() override { return false; }

    InfoPanel* GetInfoPanel() const { return infoPanel_; }
    wxWindow* GetPopupArea() const { return popupArea_; }

private:
    void OnUpdateSnapshots(wxUpdateUIEvent& event);
    void OnUpdateInfo(wxUpdateUIEvent& event);
    void OnUpdateViewMode(wxUpdateUIEvent& event);

    InfoPanel* infoPanel_ = nullptr;
    VisuButtonOptions* viewMode_ = nullptr;
    VisuButtonPopup* parameters_ = nullptr;
    VisuButtonPopup* visualization_ = nullptr;
    VisuButtonPopup* config_ = nullptr;
    VisuButtonPopup* tools_ = nullptr;
    VisuButtonPopup* drillholes_ = nullptr;
    VisuButtonPopup* annotations_ = nullptr;
    VisuButton* snapshots_ = nullptr;
    VisuButtonPopup* info_ = nullptr;
    wxPanel* popupArea_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(VisuControls);
    wxDECLARE_EVENT_TABLE();
};
