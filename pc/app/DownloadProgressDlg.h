#pragma once

#include <wx/dialog.h>

#include <vector>

class wxGauge;
class wxStaticText;

// The small modeless window of a download: a text, a bar and Cancel. It knows
// nothing of downloads; Cancel is reported to the registered listeners.
class DownloadProgressDlg : public wxDialog {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnCancel() {}
    };

    DownloadProgressDlg() = default;
    DownloadProgressDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    // A listener is registered once; the dialog does not own it.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    // Shows the integer part; a negative value (size not known yet) lets the
    // bar pulse.
    void SetProgress(double percent);
    void SetCustomMessage(const wxString& message) { customMessage_ = message; }

    // Makes the update downloader show its progress in this dialog.
    static void InstallAsDownloadView();

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::vector<Listener*> listeners_;
    wxString initialLabel_;
    wxString customMessage_;
    wxStaticText* label_ = nullptr;
    wxGauge* gauge_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(DownloadProgressDlg);
    wxDECLARE_EVENT_TABLE();
};
