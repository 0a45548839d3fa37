#pragma once

#include <wx/panel.h>

#include <utility>
#include <vector>

class AppConfig;

// Keeps (button, page) pairs and shows exactly the page of the popup button
// last pressed; every other page is hidden and its button closed.
class PopupContainerPanel : public wxPanel {
public:
    PopupContainerPanel() = default;
    PopupContainerPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // The page may be null: its button then shows an empty popup area. Both
    // belong to the window hierarchy.
    void AddPopup(wxWindow* button, wxWindow* page);
    const std::vector<std::pair<wxWindow*, wxWindow*>>& GetPopups() const { return popups_; }

    // Applies the stored display colours to the model and to their pickers
    // below this panel, in the order they are restored; a colour with any
    // component missing is skipped.
    void ApplyStoredColours(const AppConfig& config);

protected:
    // Connects the popup buttons and the pages' show events, then applies the
    // stored colours.
    void Init();

private:
    void OnPopupButton(wxCommandEvent& event);
    void OnPageShow(wxShowEvent& event);

    std::vector<std::pair<wxWindow*, wxWindow*>> popups_;

    wxDECLARE_ABSTRACT_CLASS(PopupContainerPanel);
};
