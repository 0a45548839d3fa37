/*
 * Declares the side bar page whose controls mirror processing values in the model. The page keeps
 * no copies and no control pointers: its methods find the controls by id. Handlers carry input to
 * the model, and the two overrides bring model and unit changes back to the controls.
 */
#pragma once

#include "pc/workspace/PropertiesFrame.h"

class wxCommandEvent;
class wxUpdateUIEvent;

// The processing page of the side bar: depth scaling, the choices of the
// processing chain, what the cross sections show and one overlay layer. Every
// value lives in the model; sliders apply only their final value.
class PropertiesParam : public PropertiesFrame {
public:
    // Order matters: the event table enables 12202 to 12205, 12209 to 12210 and 12211 to 12212 as
    // ranges, so a new id placed inside one of them would be enabled and disabled with it.
    enum Ids {
        ID = 12200,
        ID_LOCK_DEPTH = 12201,
        ID_PERMITTIVITY_LABEL = 12202,
        ID_PERMITTIVITY = 12203,
        ID_FOCUS_OFFSET_LABEL = 12204,
        ID_FOCUS_OFFSET = 12205,
        ID_FILTER_TYPE = 12206,
        ID_AUTOGAIN_MODE = 12207,
        ID_FOCUS_TYPE = 12208,
        ID_DISPLAYED_DATA_LABEL = 12209,
        ID_DISPLAYED_DATA = 12210,
        ID_SUMMATION_LABEL = 12211,
        ID_SUMMATION = 12212,
        ID_OVERLAY = 12213,
        ID_OVERLAY_THICKNESS = 12214,
        ID_OVERLAY_UNIT = 12215,
        ID_OVERLAY_PERMITTIVITY = 12216
    };

    // Builds no window; Create has to follow before the page is used.
    PropertiesParam() = default;
    PropertiesParam(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    void OnModelChanged(int changeType) override;
    void OnUnitsChanged() override;

private:
    void CreateControls();
    void UpdateOverlayThicknessControls();
    void EnableOverlayControls(bool enable);
    void ApplyOverlayPermittivity(double value);
    // Expects the display unit, not millimetres.
    void ApplyOverlayThickness(double value);

    void OnLockDepthClicked(wxCommandEvent& event);
    void OnPermittivitySlider(wxCommandEvent& event);
    void OnFocusOffsetSlider(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnOverlayClicked(wxCommandEvent& event);
    void OnOverlayThicknessSlider(wxCommandEvent& event);
    void OnOverlayPermittivitySlider(wxCommandEvent& event);
    void OnUpdateLockDepth(wxUpdateUIEvent& event);
    void OnUpdateDepthRows(wxUpdateUIEvent& event);
    void OnUpdateDisplayedData(wxUpdateUIEvent& event);
    void OnUpdateSummation(wxUpdateUIEvent& event);

    wxDECLARE_DYNAMIC_CLASS(PropertiesParam);
    wxDECLARE_EVENT_TABLE();
};
