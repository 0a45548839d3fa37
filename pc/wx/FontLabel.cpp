#include "pc/wx/FontLabel.h"

#include <wx/settings.h>
#include <wx/stattext.h>

wxStaticText* CreateFontLabel(wxWindow* parent, const wxString& text, const wxFont& font, wxWindowID id) {
    auto* label = new wxStaticText(parent, id, text);
    label->SetFont(font);
    // The extent is measured in the font itself, not by the widget; one pixel
    // more, as a label measured in its own font asks, keeps GTK from wrapping
    // the text.
    const wxSize extent = label->GetTextExtent(text);
    wxSize size = label->GetBestSize();
    size.IncTo(wxSize(extent.x + 1, extent.y));
    label->SetInitialSize(size);
    return label;
}

wxStaticText* CreateBoldLabel(wxWindow* parent, const wxString& text, wxWindowID id) {
    return CreateFontLabel(parent, text, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(), id);
}
