#include "pc/workspace/PropertiesInfo.h"

#include "base/model/Model.h"
#include "base/scan/Scan.h"
#include "common/Log.h"
#include "pc/workspace/ScanInfoHtml.h"

#include <wx/html/htmlwin.h>
#include <wx/sizer.h>

#include <exception>

wxIMPLEMENT_DYNAMIC_CLASS(PropertiesInfo, PropertiesFrame);

PropertiesInfo::PropertiesInfo(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style) {
    Create(parent, id, position, size, style);
}

bool PropertiesInfo::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                            long style) {
    PropertiesFrame::Create(parent, id, position, size, style);
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void PropertiesInfo::CreateControls() {
    auto* sizer = new wxGridSizer(1, 1, 0, 0);
    SetSizer(sizer);
    html_ = new wxHtmlWindow(this, ID_HTML, wxDefaultPosition, wxDefaultSize,
                             wxHW_SCROLLBAR_AUTO | wxALWAYS_SHOW_SB | wxHSCROLL | wxVSCROLL | wxBORDER_NONE,
                             "htmlWindow");
    sizer->Add(html_, 100, wxEXPAND | wxALL, 5);
    html_->Bind(wxEVT_KEY_DOWN, &PropertiesInfo::OnHtmlKeyDown, this);
    // The HTML window scrolls itself and wraps its text to its width: the page
    // has no area beyond what it shows, so that the window is laid out in the
    // page's visible size and not in a scroll area wider than the side bar.
    SetScrollbars(0, 0, 0, 0);
    Init();
}

void PropertiesInfo::OnModelChanged(int /*changeType*/) { Update(); }

void PropertiesInfo::Update() {
    const auto scan = Model::GetInstance()->GetCurrentScan();
    if (!scan) {
        Clear();
        return;
    }
    try {
        const std::string page = ScanInfoHtml(*scan);
        wxString text = wxString::FromUTF8(page);
        // A file whose texts are not UTF-8 still shows, one character per byte.
        if (text.empty() && !page.empty())
            text = wxString::From8BitData(page.data(), page.size());
        ShowPage(text);
    } catch (const std::exception& e) {
        Log::LogException(e);
        Clear();
    } catch (...) {
        Clear();
    }
}

void PropertiesInfo::Clear() { ShowPage(wxEmptyString); }

void PropertiesInfo::ShowPage(const wxString& page) {
    if (page == shown_ && !page.empty())
        return;
    shown_ = page;
    html_->SetPage(page);
}

void PropertiesInfo::OnHtmlKeyDown(wxKeyEvent& event) {
    if (event.ControlDown() && event.GetKeyCode() == 'A')
        html_->SelectAll();
    else
        event.Skip();
}
