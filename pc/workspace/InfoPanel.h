#pragma once

#include "base/model/ModelBase.h"
#include "common/UnitsSelector.h"

#include <wx/panel.h>

#include <memory>

class wxStaticBitmap;
class wxStaticText;

// The readings at the top of the side bar: the cursor's X and Y position and
// depth and the depth slice's thickness, each with its unit, a red preview
// of the depth a candidate permittivity would give, and the EM pictogram.
// Follows the model and the unit system.
class InfoPanel : public wxPanel {
public:
    InfoPanel();
    InfoPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
    ~InfoPanel() override;

    // The info panel made last, while it exists; null otherwise. Callers check.
    static InfoPanel* GetCurrent();

    void CreateControls();
    void UpdateReadings();
    // Shows the cursor depth that the candidate permittivity would give,
    // unless it reads the same as the depth shown.
    void PreviewPermittivity(double permittivity);
    void ShowEMPictogram(bool show);

    // The preview and the pictogram have no ids of their own.
    wxString GetPreviewText() const;
    bool IsEMPictogramShown() const;

    static constexpr int ID = 11054;
    // The pictograms, by their names in the resource archive.
    static constexpr const char* DepthPictogram = "res/depth_small.png";
    static constexpr const char* ThicknessPictogram = "res/thickness_small.png";
    static constexpr const char* EMPictogram = "res/pictoEM_black.png";
    // The readings' windows.
    enum ReadingIds {
        ID_X = 11055,
        ID_X_UNIT,
        ID_DEPTH,
        ID_DEPTH_UNIT,
        ID_Y,
        ID_Y_UNIT,
        ID_THICKNESS,
        ID_THICKNESS_UNIT
    };

private:
    class ModelObserver : public ModelBase::IView {
    public:
        explicit ModelObserver(InfoPanel& panel) : panel_(panel) {}
        void OnModelUpdated() override {}
        void OnModelChanged(int changeType) override;

    private:
        InfoPanel& panel_;
    };

    class UnitsObserver : public UnitsSelector::IObserver {
    public:
        explicit UnitsObserver(InfoPanel& panel) : panel_(panel) {}
        void OnUnitsChanged(int /*unitSystem*/) override { panel_.UpdateReadings(); }

    private:
        InfoPanel& panel_;
    };

    wxStaticText* xValue_ = nullptr;
    wxStaticText* xUnit_ = nullptr;
    wxStaticText* depthValue_ = nullptr;
    wxStaticText* depthUnit_ = nullptr;
    wxStaticText* depthPreview_ = nullptr;
    wxStaticText* yValue_ = nullptr;
    wxStaticText* yUnit_ = nullptr;
    wxStaticText* thicknessValue_ = nullptr;
    wxStaticText* thicknessUnit_ = nullptr;
    wxStaticBitmap* emPictogram_ = nullptr;
    std::unique_ptr<ModelObserver> modelObserver_;
    std::unique_ptr<UnitsObserver> unitsObserver_;
    bool registered_ = false;

    wxDECLARE_DYNAMIC_CLASS(InfoPanel);
};
