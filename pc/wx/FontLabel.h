#pragma once

#include <wx/defs.h>
#include <wx/font.h>
#include <wx/string.h>

class wxStaticText;
class wxWindow;

// Labels in a font other than their window's, sized for their text in that
// font.
//
// A label given a new font after it was made on a notebook page that is not
// selected (the analysis page is built so) kept the size of its text in the
// old font until the page was shown (GTK measures it before the new font
// reaches it), so bold headings showed cut off ("Repor" for "Report"). These
// labels take at least the extent of their text in their own font.
//
//     sizer->Add(CreateBoldLabel(page, _("Report")), 0, wxALL, 5);

wxStaticText* CreateFontLabel(wxWindow* parent, const wxString& text, const wxFont& font,
                              wxWindowID id = wxID_STATIC);
// In the default GUI font made bold: the headings of pages and panes.
wxStaticText* CreateBoldLabel(wxWindow* parent, const wxString& text, wxWindowID id = wxID_STATIC);
