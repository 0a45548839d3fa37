/*
 * Switches between pages that share one area, driven by a list of button and page pairs. A derived
 * class adds its pairs and then calls Init, which binds the handlers and applies the stored
 * colours. A press shows one page and hides the rest, and the pages' show events keep the buttons'
 * open state in step.
 */
#include "pc/workspace/PopupContainerPanel.h"

#include "base/model/Model.h"
#include "pc/shell/AppConfig.h"
#include "pc/workspace/ColourKeys.h"
#include "pc/workspace/VisuButton.h"
#include "pc/wx/ColourSwatchButton.h"

#include <wx/sizer.h>

wxIMPLEMENT_ABSTRACT_CLASS(PopupContainerPanel, wxPanel);

PopupContainerPanel::PopupContainerPanel(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                         const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, wxPanelNameStr) {}

void PopupContainerPanel::AddPopup(wxWindow* button, wxWindow* page) { popups_.emplace_back(button, page); }

// Pairs added after this call get no handlers, so AddPopup has to come first.
void PopupContainerPanel::Init() {
    if (GetSizer())
        GetSizer()->Fit(this);
    for (const auto& [button, page] : popups_) {
        if (wxDynamicCast(button, VisuButtonPopup))
            button->Bind(wxEVT_BUTTON, &PopupContainerPanel::OnPopupButton, this);
        if (page)
            page->Bind(wxEVT_SHOW, &PopupContainerPanel::OnPageShow, this);
    }
    ApplyStoredColours(GetConfig());
}

void PopupContainerPanel::OnPopupButton(wxCommandEvent& event) {
    const wxObject* clicked = event.GetEventObject();
    // Goes through every pair, so a button without a page still closes the page that was open.
    for (const auto& [button, page] : popups_) {
        const bool isClicked = button == clicked;
        if (page) {
            page->Show(isClicked);
            if (isClicked)
                page->SetFocus();
        }
        if (auto* popup = wxDynamicCast(button, VisuButtonPopup))
            popup->SetOpen(isClicked);
    }
    Layout();
}

// Also covers a page shown or hidden by other code, without a button press.
void PopupContainerPanel::OnPageShow(wxShowEvent& event) {
    for (const auto& [button, page] : popups_)
        if (page == event.GetEventObject())
            if (auto* popup = wxDynamicCast(button, VisuButtonPopup))
                popup->SetOpen(event.IsShown());
    event.Skip();
}

void PopupContainerPanel::ApplyStoredColours(const AppConfig& config) {
    ModelBase* model = Model::GetInstance();
    for (const ColourKey* entry : RestoredColourKeys()) {
        wxColour colour;
        if (!config.ReadColour(wxString::FromUTF8(entry->key.data(), entry->key.size()), colour))
            continue;
        // The picker is optional: the model gets the colour even when no swatch with that id
        // exists below this panel.
        if (auto* picker = dynamic_cast<ColourSwatchButton*>(FindWindow(entry->id)))
            picker->SetColour(colour);
        (model->*entry->setter)(colour);
    }
}
