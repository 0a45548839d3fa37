#pragma once

#include "pc/workspace/PropertiesFrame.h"

#include <array>

class ColourSwatchButton;
class wxColourPickerEvent;

// The display configuration page: shows and hides scene objects, sets their
// colours and the background. Every value lives in the model; the page mirrors
// it, and every colour the user picks is also stored for the next start.
class PropertiesConfig : public PropertiesFrame {
public:
    enum Ids { ID = 12008, ID_BACKGROUND = 12047, ID_DEFAULT_COLOURS = 12048 };

    PropertiesConfig() = default;
    PropertiesConfig(wxWindow* parent, wxWindowID id = ID, const wxPoint& position = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    void OnModelChanged(int changeType) override;

private:
    void CreateControls();
    void RefreshVisibility();
    void RefreshColours();

    void OnCheckBox(wxCommandEvent& event);
    void OnColourChanged(wxColourPickerEvent& event);
    void OnBackground(wxCommandEvent& event);
    void OnDefaultColours(wxCommandEvent& event);

    // In the order of the colour keys, the background excepted.
    std::array<ColourSwatchButton*, 13> pickers_{};

    wxDECLARE_DYNAMIC_CLASS(PropertiesConfig);
};
