/*
 * Shows the progress of a download in a modeless window and passes Cancel on.
 * InstallAsDownloadView registers a factory with the updater; the factory wraps a new dialog in a
 * DialogView, which forwards progress to the bar and turns the dialog's listener call into the
 * cancel function it was given. The view's lifetime bounds the dialog's.
 */
#include "DownloadProgressDlg.h"

#include "pc/shell/WebUpdater.h"
#include "pc/wx/StandardDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr int kLabelId = 13201;
constexpr int kGaugeId = 13202;
constexpr int kDialogId = 13200;

// The downloader's view: this dialog, with Cancel turned into an abort.
class DialogView : public DownloadProgressView, private DownloadProgressDlg::Listener {
public:
    // The listener is registered before Show, so a press of Cancel finds it from the first moment
    // the window is visible.
    DialogView(wxWindow* parent, const wxString& title, std::function<void()> cancel)
        : cancel_(std::move(cancel)),
          dialog_(new DownloadProgressDlg(
              parent, kDialogId, _("Download"), wxDefaultPosition, wxSize(400, 300),
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL)) {
        dialog_->AddListener(this);
        dialog_->SetTitle(title);
        dialog_->Show();
    }
    // A window has to go through Destroy rather than delete: wxWidgets puts off the deletion of a
    // top-level window until its pending events are handled.
    ~DialogView() override { dialog_->Destroy(); }
    DialogView(const DialogView&) = delete;
    DialogView& operator=(const DialogView&) = delete;

    void SetProgress(double percent) override { dialog_->SetProgress(percent); }
    // Other windows are disabled while events are handled, so Cancel stays usable but the user
    // can't start something else in mid-download. The true makes a nested yield return quietly.
    void Yield() override { wxSafeYield(dialog_, true); }

private:
    void OnCancel() override { cancel_(); }

    std::function<void()> cancel_;
    DownloadProgressDlg* dialog_;
};

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(DownloadProgressDlg, wxDialog);

wxBEGIN_EVENT_TABLE(DownloadProgressDlg, wxDialog) EVT_INIT_DIALOG(DownloadProgressDlg::OnInitDialog)
    EVT_BUTTON(wxID_CANCEL, DownloadProgressDlg::OnCancel) wxEND_EVENT_TABLE()

        DownloadProgressDlg::DownloadProgressDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, caption, pos, size, style);
}

bool DownloadProgressDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style) {
    return CreateStandardDialog(*this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void DownloadProgressDlg::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    label_ = new wxStaticText(this, kLabelId, _("Downloading..."));
    sizer->Add(label_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    gauge_ = new wxGauge(this, kGaugeId, 100, wxDefaultPosition, wxSize(300, -1), wxGA_HORIZONTAL);
    gauge_->SetValue(0);
    sizer->Add(gauge_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    sizer->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Keeps the translated text, so that OnInitDialog can return to it when no custom message is
    // set.
    initialLabel_ = label_->GetLabel();
}

void DownloadProgressDlg::AddListener(Listener* listener) {
    // A second entry for the same listener would report one press of Cancel twice.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void DownloadProgressDlg::RemoveListener(Listener* listener) { std::erase(listeners_, listener); }

void DownloadProgressDlg::SetProgress(double percent) {
    if (gauge_ == nullptr)
        return;
    // For example, -1 pulses, 42.9 shows 42, and 130 is held at 100, the gauge's range.
    if (percent < 0.0)
        gauge_->Pulse();
    else
        gauge_->SetValue(std::clamp(static_cast<int>(percent), 0, 100));
}

void DownloadProgressDlg::OnInitDialog(wxInitDialogEvent& event) {
    // The stored message reaches the label here, so one set while the dialog is already showing
    // doesn't change the visible text.
    label_->SetLabel(customMessage_.empty() ? initialLabel_ : customMessage_);
    event.Skip();
}

void DownloadProgressDlg::OnCancel(wxCommandEvent& event) {
    for (Listener* listener : listeners_)
        listener->OnCancel();
    // The standard handling hides the modeless dialog; its owner destroys it.
    event.Skip();
}

void DownloadProgressDlg::InstallAsDownloadView() {
    WebUpdater::SetProgressViewFactory(
        [](wxWindow* parent, const wxString& title, std::function<void()> cancel) {
            // The caller owns the returned view; releasing it takes the window down through the
            // destructor.
            return std::make_unique<DialogView>(parent, title, std::move(cancel));
        });
}
