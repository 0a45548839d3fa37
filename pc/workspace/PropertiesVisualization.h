#pragma once

#include "common/AppModules.h"
#include "pc/workspace/PropertiesFrame.h"
#include "pc/wx/GuiHelpers.h"
#include "pc/wx/VtkWindowMixIn.h"

#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>

class PageControls;
class VisuViewPanel;
class wxCheckBox;
class wxChoice;
class wxCommandEvent;
class wxGridBagSizer;
class wxSliderCtrlDbl;
class wxStaticText;
class wxTimerEvent;
class wxUpdateUIEvent;

// The display page of the side bar: colour scheme, contrast, 3D threshold
// and transparency, the 3D viewing angle, smoothing, the crosshair and the
// depth slice, and which cross sections the 3D view shows. Keeps the viewing
// angle choice in step with camera moves made with the mouse. Its last group
// edits the EM view settings through the model's settings history.
class PropertiesVisualization : public PropertiesFrame {
public:
    enum Ids {
        ID = 12100,
        ID_COLOR_SCHEME_LABEL = 12101,
        ID_COLOR_SCHEME = 12102,
        ID_CONTRAST_LABEL = 12103,
        ID_CONTRAST = 12104,
        ID_THRESHOLD_LABEL = 12105,
        ID_THRESHOLD = 12106,
        ID_TRANSPARENCY_LABEL = 12107,
        ID_TRANSPARENCY = 12108,
        ID_VIEWING_ANGLE_LABEL = 12109,
        ID_VIEWING_ANGLE = 12110,
        ID_SMOOTHING_LABEL = 12111,
        ID_SMOOTHING = 12112,
        ID_X_LABEL = 12113,
        ID_X = 12114,
        ID_X_UNIT = 12115,
        ID_Y_LABEL = 12116,
        ID_Y = 12117,
        ID_Y_UNIT = 12118,
        ID_Z_LABEL = 12119,
        ID_Z = 12120,
        ID_Z_UNIT = 12121,
        ID_THICKNESS_LABEL = 12122,
        ID_THICKNESS = 12123,
        ID_THICKNESS_UNIT = 12124,
        ID_SECTION_X = 12125,
        ID_SECTION_Y = 12126,
        ID_SECTION_Z = 12127,
        ID_EM_VISIBLE = 12128,
        ID_EM_MODE = 12129,
        ID_EM_DATA = 12130,
        ID_EM_CONTRAST = 12131,
        ID_EM_TRANSPARENCY = 12132,
        ID_EM_MODE_LABEL = 12135,
        ID_EM_DATA_LABEL = 12136,
        ID_EM_CONTRAST_LABEL = 12137,
        ID_EM_TRANSPARENCY_LABEL = 12138,
        ID_EM_CONTRAST_UNIT = 12139,
        ID_EM_TRANSPARENCY_UNIT = 12140,
        ID_EM_REMOVE_BACKGROUND = 12141
    };

    // Keeps the EM group in step with the committed EM view settings and with
    // the EM module's state, and edits those settings for the group.
    class ChangeListener : public MementoChangeListener<User::Settings>, public App::ModuleChangeListener {
    public:
        // Joins the model's settings history and the module registry; the
        // listener's bases leave both when it goes.
        explicit ChangeListener(PropertiesVisualization& page);
        ChangeListener(const ChangeListener&) = delete;
        ChangeListener& operator=(const ChangeListener&) = delete;

        void OnMementoChanged(const MementoChangeEvent<User::Settings>& event) override;
        void OnModuleChange(const App::ModuleEvent& event) override;
        void OnModuleUnavailable(const App::ModuleEvent& event) override { OnModuleChange(event); }
        void OnModuleAvailable(const App::ModuleEvent& event) override { OnModuleChange(event); }
        void OnModuleEnabled(const App::ModuleEvent& event) override { OnModuleChange(event); }
        void OnModuleDisabled(const App::ModuleEvent& event) override { OnModuleChange(event); }

        // Refills both choices for the open scan (a quick scan has only
        // "Standard"), resets the viewing angle and applies the settings.
        void RebuildEMChoices(const User::Settings& settings);
        void ApplySettings(const User::Settings& settings);
        // Shows the group while the EM module is enabled and enables what the
        // open scan and the on/off box allow.
        void UpdateEMControls();

        void SetEMVisible(bool visible);
        // Tenths of full contrast.
        void SetEMContrast(int tenths);
        // The transparency in percent.
        void SetEMOpacity(int transparency);

    private:
        PropertiesVisualization& page_;
    };

    PropertiesVisualization();
    PropertiesVisualization(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);
    ~PropertiesVisualization() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    void OnModelChanged(int changeType) override;
    void OnUnitsChanged() override;

    ChangeListener* GetChangeListener() const { return changeListener_.get(); }

    // Refills the choice, keeping the selected index, without flicker.
    static void FillChoice(wxChoice* choice, const CameraViewNames& items);

private:
    class MixInListener : public VtkWindowMixIn::Listener {
    public:
        explicit MixInListener(PropertiesVisualization& page) : page_(page) {}
        void OnInteractorEvent(VtkWindowMixIn* sender, unsigned long eventId) override;

    private:
        PropertiesVisualization& page_;
    };

    // The EM group's controls, null until they are built.
    struct EMControls {
        wxGridBagSizer* grid = nullptr;
        wxStaticText* title = nullptr;
        wxCheckBox* visible = nullptr;
        wxChoice* mode = nullptr;
        wxStaticText* modeLabel = nullptr;
        wxStaticText* dataLabel = nullptr;
        wxChoice* data = nullptr;
        wxCheckBox* removeBackground = nullptr;
        wxSliderCtrlDbl* contrast = nullptr;
        wxSliderCtrlDbl* transparency = nullptr;
    };

    void CreateControls();
    void CreateEMControls(const PageControls& make);
    void UpdateCrossSectionControls();
    // All camera view names with "Custom View" selected.
    void ShowCustomView();
    VisuViewPanel* FindView() const;

    void OnColorScheme(wxCommandEvent& event);
    void OnContrast(wxCommandEvent& event);
    void OnThreshold(wxCommandEvent& event);
    void OnTransparency(wxCommandEvent& event);
    void OnViewingAngleSelected(wxCommandEvent& event);
    void OnSmoothing(wxCommandEvent& event);
    void OnCrosshair(wxCommandEvent& event);
    void OnThickness(wxCommandEvent& event);
    void OnSectionVisible(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnEMVisible(wxCommandEvent& event);
    void OnEMMode(wxCommandEvent& event);
    void OnEMData(wxCommandEvent& event);
    void OnEMContrast(wxCommandEvent& event);
    void OnEMTransparency(wxCommandEvent& event);
    void OnEMRemoveBackground(wxCommandEvent& event);
    void OnUpdateScheme(wxUpdateUIEvent& event);
    void OnUpdateThreshold(wxUpdateUIEvent& event);
    void OnUpdateTransparency(wxUpdateUIEvent& event);
    void OnUpdate3D(wxUpdateUIEvent& event);
    void OnUpdateSectionY(wxUpdateUIEvent& event);
    void OnUpdateX(wxUpdateUIEvent& event);
    void OnUpdateY(wxUpdateUIEvent& event);
    void OnUpdateZ(wxUpdateUIEvent& event);

    MixInListener mixInListener_{*this};
    // The render view the listener joined; it is left again when the page
    // goes first, so that the view never calls a page that is gone.
    wxWeakRef<wxWindow> listenedView_;
    wxTimer timer_;
    EMControls em_;
    std::unique_ptr<ChangeListener> changeListener_;

    wxDECLARE_DYNAMIC_CLASS(PropertiesVisualization);
    wxDECLARE_EVENT_TABLE();
};
