#pragma once

#include "pc/workspace/PropertiesFrame.h"

class wxHtmlWindow;
class wxKeyEvent;

// The developer-mode page that shows what the open scan file says about
// itself (see ScanInfoHtml). It edits nothing.
class PropertiesInfo : public PropertiesFrame {
public:
    enum Ids { ID = 12600, ID_HTML = 12601 };

    PropertiesInfo() = default;
    PropertiesInfo(wxWindow* parent, wxWindowID id = ID, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    bool Create(wxWindow* parent, wxWindowID id = ID, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);

    // Rebuilds the page for every change type.
    void OnModelChanged(int changeType) override;
    // Rebuilds the page from the open scan; empty without one, or when the
    // file holds something the page cannot read (logged).
    virtual void Update();
    virtual void Clear();

    wxHtmlWindow* GetHtmlWindow() const { return html_; }

private:
    void CreateControls();
    // Hands the text to the window only when it differs from the page shown:
    // the model notifies on every cursor move.
    void ShowPage(const wxString& page);
    void OnHtmlKeyDown(wxKeyEvent& event);

    wxHtmlWindow* html_ = nullptr;
    wxString shown_;

    wxDECLARE_DYNAMIC_CLASS(PropertiesInfo);
};
