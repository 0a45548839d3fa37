/*
 * Wraps wxMessageBox so that boxes without a caption of their own carry the program's translated
 * name. ShowFailure also splits a failure into user text for the box and a technical cause for the
 * log.
 */
#include "pc/shell/UserMessage.h"

#include "common/Log.h"

#include <wx/msgdlg.h>
#include <wx/translation.h>

namespace App {

wxString ProgramCaption() { return wxGetTranslation("Talvo Pravik KD 700"); }

int ShowMessage(const wxString& text, long style, wxWindow* parent) {
    return wxMessageBox(text, ProgramCaption(), style, parent);
}

bool ConfirmDestruction(const wxString& question, wxWindow* parent, const wxString& caption) {
    return wxMessageBox(question, caption.empty() ? ProgramCaption() : caption,
                        wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE, parent) == wxYES;
}

void ShowFailure(const wxString& text, const std::string& tag, const std::string& cause, wxWindow* parent,
                 const wxString& caption) {
    // Logged first, because the box blocks until the user closes it.
    if (!cause.empty())
        Log::Write(Log::error, tag, cause);
    wxMessageBox(text, caption.empty() ? ProgramCaption() : caption, wxOK | wxICON_ERROR | wxCENTRE, parent);
}

} // namespace App
