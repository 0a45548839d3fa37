#pragma once

#include <wx/string.h>

#include <string>

class wxWindow;

namespace App {

// The caption of the program's message boxes whose design names none: the
// program's translated name, so that no box has an empty title bar.
wxString ProgramCaption();

// A message box with the program's caption; the box's answer.
int ShowMessage(const wxString& text, long style, wxWindow* parent = nullptr);

// Asks before something is deleted or overwritten, with the caption (the
// program's when empty): No is the default, so that a hasty Enter keeps the
// data, and Esc answers No as well. True only for Yes.
bool ConfirmDestruction(const wxString& question, wxWindow* parent = nullptr,
                        const wxString& caption = wxString());

// A failure the user meets, told in the user's words in an error box with the
// caption (the program's when empty). Its technical cause, when there is one,
// goes to the log under the tag and never into the box.
void ShowFailure(const wxString& text, const std::string& tag, const std::string& cause,
                 wxWindow* parent = nullptr, const wxString& caption = wxString());

} // namespace App
