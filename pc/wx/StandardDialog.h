#pragma once

#include <wx/dialog.h>

#include <functional>

// How this program's dialogs come into being: events stay inside the dialog,
// createControls builds its children, the sizer's hints give its size and it
// is centred. False when the window itself could not be made; the controls
// are not built then.
bool CreateStandardDialog(wxDialog& dialog, wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos, const wxSize& size, long style,
                          const std::function<void()>& createControls);
