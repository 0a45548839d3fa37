#pragma once

#include "base/model/ModelBase.h"
#include "common/UnitsSelector.h"

#include <wx/scrolwin.h>

#include <memory>
#include <string>

// The base of every property page of the side bar: a scrolled window that
// puts itself into its parent's sizer while shown and takes itself out while
// hidden, and that hears every model change and every change of the unit
// system from Init on, shown or not, until its window is destroyed.
class PropertiesFrame : public wxScrolledWindow {
public:
    PropertiesFrame();
    PropertiesFrame(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);
    ~PropertiesFrame() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    // False, and the sizer untouched, when the page already was in that state.
    bool Show(bool show = true) override;

    // A model change type (ModelBase::ChangeType).
    virtual void OnModelChanged(int changeType) = 0;
    virtual void OnUnitsChanged() {}

protected:
    // The last step of a page's construction, once its controls and sizer
    // exist: registers the page with the model and the unit system and hides it.
    void Init();
    // "[unit]" for the quantity's active unit, as the pages' unit labels show it.
    static wxString UnitLabel(const UnitsSelector::Quantity& quantity);
    // A text of the unit system (units' names, formatted lengths).
    static wxString FromUtf16(const std::u16string& text);

private:
    class ModelObserver : public ModelBase::IView {
    public:
        explicit ModelObserver(PropertiesFrame& page) : page_(page) {}
        void OnModelUpdated() override {}
        void OnModelChanged(int changeType) override { page_.OnModelChanged(changeType); }

    private:
        PropertiesFrame& page_;
    };

    class UnitsObserver : public UnitsSelector::IObserver {
    public:
        explicit UnitsObserver(PropertiesFrame& page) : page_(page) {}
        void OnUnitsChanged(int /*unitSystem*/) override { page_.OnUnitsChanged(); }

    private:
        PropertiesFrame& page_;
    };

    void OnDestroy(wxWindowDestroyEvent& event);
    // Unregisters and drops both observers; later calls do nothing.
    void Release();

    std::unique_ptr<ModelObserver> modelObserver_;
    std::unique_ptr<UnitsObserver> unitsObserver_;
    bool registered_ = false;

    wxDECLARE_ABSTRACT_CLASS(PropertiesFrame);
};
