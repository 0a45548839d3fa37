#pragma once

#include <wx/dialog.h>

#include <memory>

class AudioCommentPlayer;
class Scan;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

// Reads and edits the comment of one scan of the project lists and plays its
// audio comment. Saving writes the comment into the scan file and, when that
// file is the one open in the analysis page, into the model too; a failed
// write is reported and keeps the dialog open with the text.
class ScanInfo : public wxDialog {
public:
    enum Ids { ID = 13100, ID_PLAY = 13101, ID_MEDIA = 13102, ID_COMMENT = 13103 };

    ScanInfo();
    // The scan is not owned and must outlive the dialog; it may be null.
    ScanInfo(Scan* scan, wxWindow* parent, wxWindowID id = ID, const wxString& caption = _("Scan Info"),
             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    ~ScanInfo() override;

    // False when the scan's audio comment could not be loaded (reported); the
    // dialog works all the same.
    bool Create(wxWindow* parent, wxWindowID id = ID, const wxString& caption = _("Scan Info"),
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);

    // Null until the controls are built.
    const AudioCommentPlayer* GetAudioComment() const { return audio_.get(); }

private:
    void CreateControls();
    void OnSave(wxCommandEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);

    Scan* scan_ = nullptr;
    std::unique_ptr<AudioCommentPlayer> audio_;
    wxStaticText* commentLabel_ = nullptr;
    wxTextCtrl* comment_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ScanInfo);
    wxDECLARE_EVENT_TABLE();
};
