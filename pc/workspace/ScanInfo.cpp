/*
 * Runs a dialog that shows one scan's comment for editing and plays its audio comment. Creation
 * stores the scan, has the controls built through a callback, then fills them from the scan. While
 * the dialog is open, an update handler allows saving only when the text differs from the scan's.
 * Saving goes to the scan file first and touches the open model only afterwards. The scan may be
 * null, so code that reads it tests it first.
 */
#include "pc/workspace/ScanInfo.h"

#include "base/model/Model.h"
#include "base/project/AudioComment.h"
#include "base/project/Scan.h"
#include "base/scan/Scan.h"
#include "common/Log.h"
#include "pc/workspace/AudioCommentPlayer.h"
#include "pc/wx/StandardDialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <system_error>

namespace {

// Whether the file system says the two names lead to one file; a name that
// leads nowhere is no match.
bool IsSameFile(const wxString& first, const wxString& second) {
    std::error_code error;
    // Compares file identity instead of spelling, so a relative path or a symbolic link still
    // matches. The overload with an error code returns false where the other would throw.
    return !first.empty() && !second.empty() &&
           std::filesystem::equivalent(std::filesystem::path(first.utf8_string()),
                                       std::filesystem::path(second.utf8_string()), error);
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ScanInfo, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(ScanInfo, wxDialog)
    EVT_BUTTON(wxID_SAVE, ScanInfo::OnSave)
    EVT_UPDATE_UI(wxID_SAVE, ScanInfo::OnUpdateSave)
wxEND_EVENT_TABLE()
    // clang-format on

    ScanInfo::ScanInfo(Scan* scan, wxWindow* parent, wxWindowID id, const wxString& caption,
                       const wxPoint& position, const wxSize& size, long style)
    : scan_(scan) {
    // Create reads scan_ to fill the controls, so the initializer above has to set it first.
    Create(parent, id, caption, position, size, style);
}

ScanInfo::ScanInfo() = default;

ScanInfo::~ScanInfo() = default;

bool ScanInfo::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& position,
                      const wxSize& size, long style) {
    // The code after this call uses comment_ and audio_, so the callback must have built them by
    // the time it returns true.
    if (!CreateStandardDialog(*this, parent, id, caption, position, size, style,
                              [this] { CreateControls(); }))
        return false;
    if (!scan_)
        return true;
    // ChangeValue, unlike SetValue, sends no text event.
    comment_->ChangeValue(scan_->GetComment());
    const auto audio = scan_->GetAudioComment();
    if (!audio)
        return true;
    return audio_->Load(audio->GetTempFileName());
}

void ScanInfo::CreateControls() {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    auto* audio = new wxBoxSizer(wxVERTICAL);
    sizer->Add(audio, 0, wxALL, 5);
    audio_ = std::make_unique<AudioCommentPlayer>(this, audio, ID_PLAY, ID_MEDIA);

    auto* text = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives this side all extra width when the dialog grows; the audio column has 0
    // and keeps its own.
    sizer->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    commentLabel_ = new wxStaticText(this, wxID_STATIC, _("Comment") + ":");
    text->Add(commentLabel_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    comment_ =
        new wxTextCtrl(this, ID_COMMENT, wxEmptyString, wxDefaultPosition, wxSize(400, 300), wxTE_MULTILINE);
    text->Add(comment_, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_SAVE, _("&Save")));
    // Puts the buttons in the platform's order, so it must follow the last AddButton.
    buttons->Realize();
    text->Add(buttons, 0, wxEXPAND | wxALL, 5);
}

void ScanInfo::OnUpdateSave(wxUpdateUIEvent& event) {
    event.Enable(scan_ && comment_->GetValue() != scan_->GetComment());
}

void ScanInfo::OnSave(wxCommandEvent&) {
    const wxString text = comment_->GetValue();
    if (!scan_) {
        EndModal(wxID_OK);
        return;
    }
    // Starts as written so that an unchanged text skips the file and still closes the dialog as a
    // success.
    Scan::Written written = Scan::Written::written;
    // The file first: the open document takes the text only once the file
    // holds it, and a failure leaves the user the text to retry.
    if (text != scan_->GetComment())
        written = scan_->StoreComment(text);
    if (written == Scan::Written::failed) {
        Log::Write(Log::error, "ScanInfo",
                   "Failed to save the comment of " + scan_->GetFullPath().utf8_string());
        wxMessageBox(_("Failed to save the comment!"), _("Error"), wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    // The open scan's writer gave the model the text itself, or told the
    // user what became of it; without one the dialog does.
    ModelBase* model = Model::GetInstance();
    // The model is set only if the result is written, no scan writer is current, and the model's
    // open scan is this very file. In the other cases the dialog just closes.
    if (const auto open = model->GetCurrentScan();
        written == Scan::Written::written && !OpenScanWriter::Current() && open &&
        IsSameFile(wxString::FromUTF8(open->GetFileName()), scan_->GetFullPath()))
        model->SetComment(text.utf8_string());
    EndModal(wxID_OK);
}
