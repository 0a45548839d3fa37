#pragma once

#include "base/model/ModelBase.h"
#include "base/scan/UserSettings.h"

#include <wx/panel.h>

#include <memory>

class VtkWindowMixIn;

// The analysis page's render view: the model's 2D or 3D scene in one render
// window. Renders again whenever the model's scene or sections change.
class VisuViewPanel : public wxPanel {
public:
    VisuViewPanel(wxWindow* parent, wxWindowID id);
    ~VisuViewPanel() override;

    // Binds the mode's renderer, tells the model which view is shown and
    // renders; None detaches the scene.
    void SetViewMode(ViewMode mode);
    ViewMode GetViewMode() const { return mode_; }
    VtkWindowMixIn* GetMixIn() const { return mixIn_.get(); }
    void ResetCamera();

private:
    class ModelObserver : public ModelBase::IView {
    public:
        explicit ModelObserver(VisuViewPanel& view) : view_(view) {}
        void OnModelUpdated() override;
        void OnModelChanged(int changeType) override;

    private:
        VisuViewPanel& view_;
    };

    std::unique_ptr<VtkWindowMixIn> mixIn_;
    ModelObserver observer_;
    ViewMode mode_ = ViewMode::disabled;
};
