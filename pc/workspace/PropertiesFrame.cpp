/*
 * Carries a property page through its life: creating the window, observing the model and the unit
 * system, entering and leaving the parent's sizer, and withdrawing at the end. Create comes first,
 * then the page builds its controls and calls Init. The destroy event or the destructor, whichever
 * comes first, makes Release end the registration.
 */
#include "pc/workspace/PropertiesFrame.h"

#include "base/model/Model.h"

#include <wx/sizer.h>

wxIMPLEMENT_ABSTRACT_CLASS(PropertiesFrame, wxScrolledWindow);

PropertiesFrame::PropertiesFrame()
    : modelObserver_(std::make_unique<ModelObserver>(*this)),
      unitsObserver_(std::make_unique<UnitsObserver>(*this)) {}

PropertiesFrame::PropertiesFrame(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style)
    : PropertiesFrame() {
    Create(parent, id, position, size, style);
}

// A page deleted directly, not through the window hierarchy, sends its
// destroy event only once this part of it is gone: it unregisters here too,
// so that the model never calls into a page that no longer exists.
PropertiesFrame::~PropertiesFrame() { Release(); }

bool PropertiesFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                             long style) {
    if (!wxScrolledWindow::Create(parent, id, position, size, style, wxPanelNameStr))
        return false;
    constexpr int PixelsPerUnit = 16;
    constexpr int VirtualUnits = 64;
    // 64 units of 16 pixels give a virtual area of 1024 by 1024 pixels.
    SetScrollbars(PixelsPerUnit, PixelsPerUnit, VirtualUnits, VirtualUnits, 0, 0, false);
    Refresh();
    return true;
}

wxString PropertiesFrame::FromUtf16(const std::u16string& text) {
    // The converter works on bytes, so the length is given in bytes: three code units make 6.
    return wxString(reinterpret_cast<const char*>(text.data()), wxMBConvUTF16(),
                    text.size() * sizeof(char16_t));
}

wxString PropertiesFrame::UnitLabel(const UnitsSelector::Quantity& quantity) {
    return "[" + FromUtf16(quantity.GetUnitName()) + "]";
}

void PropertiesFrame::Init() {
    if (GetSizer())
        GetSizer()->Fit(this);
    Bind(wxEVT_DESTROY, &PropertiesFrame::OnDestroy, this);
    Model::GetInstance()->AddView(modelObserver_.get());
    UnitsSelector::GetInstance().AddObserver(unitsObserver_.get());
    registered_ = true;
    Hide();
}

bool PropertiesFrame::Show(bool show) {
    if (!wxScrolledWindow::Show(show))
        return false;
    wxWindow* parent = GetParent();
    wxSizer* sizer = parent ? parent->GetSizer() : nullptr;
    if (!sizer)
        return true;
    parent->Freeze();
    if (show)
        sizer->Add(this, 1, wxEXPAND | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    else
        sizer->Detach(this);
    sizer->Layout();
    parent->Thaw();
    return true;
}

void PropertiesFrame::OnDestroy(wxWindowDestroyEvent& event) {
    // Destroy events of child windows travel up to the page too; only its own may end the
    // registration.
    if (event.GetEventObject() == this)
        Release();
    event.Skip();
}

void PropertiesFrame::Release() {
    // Stays false on a page that never reached Init, which has nothing to remove.
    if (registered_) {
        Unbind(wxEVT_DESTROY, &PropertiesFrame::OnDestroy, this);
        Model::GetInstance()->RemoveView(modelObserver_.get());
        UnitsSelector::GetInstance().RemoveObserver(unitsObserver_.get());
        registered_ = false;
    }
    // Dropped only after the removals above, which still need their addresses.
    modelObserver_.reset();
    unitsObserver_.reset();
}
