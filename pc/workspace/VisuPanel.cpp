#include "pc/workspace/VisuPanel.h"

#include "base/model/Model.h"
#include "base/project/AudioComment.h"
#include "base/scan/Scan.h"
#include "base/zscan/ByteData.h"
#include "pc/shell/SashLayout.h"
#include "pc/workspace/AudioCommentPlayer.h"
#include "pc/workspace/SnapshotsDialog.h"
#include "pc/workspace/VisuControls.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/DoubleValueCtrl.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// The render view takes this share of a change of the splitter's height.
constexpr double kCommentSashGravity = 0.9;
// Neither the view nor the comment pane gets less.
constexpr int kLeastPaneHeight = 70;

// The audio bytes that were last written to the temporary file and taken by
// a media control, shared by every page of the process.
std::vector<std::uint8_t>& LastAudioComment() {
    static std::vector<std::uint8_t> bytes;
    return bytes;
}

// The temporary file's name; it stays for the rest of the run, in the
// process's private temporary folder.
const char* const AudioCommentName = "eucjcu399493930";

void CommitFieldEdits(wxWindow& window) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* field = dynamic_cast<DoubleValueCtrl*>(child))
            field->CommitEdit();
        else
            CommitFieldEdits(*child);
    }
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(VisuPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(VisuPanel, wxPanel)
    EVT_UPDATE_UI(VisuPanel::ID_COMMENT, VisuPanel::OnUpdateComment)
    EVT_BUTTON(VisuControls::ID_VIEW_MODE, VisuPanel::OnToggleViewMode)
    EVT_BUTTON(VisuControls::ID_SNAPSHOTS, VisuPanel::OnSnapshots)
wxEND_EVENT_TABLE()
    // clang-format on

    VisuPanel::VisuPanel() = default;

VisuPanel::VisuPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, wxPanelNameStr) {
    if (GetSizer())
        GetSizer()->Fit(this);
}

VisuPanel::~VisuPanel() {
    if (observer_)
        Model::GetInstance()->RemoveView(observer_.get());
}

void VisuPanel::CreateControls() {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    sideBar_ =
        new VisuControls(this, ID_SIDE_BAR, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    sideBar_->SetBackgroundColour(wxColour(255, 255, 255));
    sizer->Add(sideBar_, 0, wxEXPAND, 0);

    splitter_ =
        new wxSplitterWindow(this, ID_COMMENT_SPLITTER, wxDefaultPosition, wxSize(100, 100),
                             wxSP_3DBORDER | wxSP_3DSASH | wxSP_LIVE_UPDATE | wxSP_NO_XP_THEME, "splitter");
    splitter_->SetMinimumPaneSize(kLeastPaneHeight);
    splitter_->SetSashGravity(kCommentSashGravity);
    commentSash_ =
        std::make_unique<SashLayout>(kCommentSashGravity, kLeastPaneHeight, splitter_->GetSashSize());
    splitter_->Bind(wxEVT_SPLITTER_SASH_POS_RESIZE, &VisuPanel::OnCommentSplitterResize, this);
    splitter_->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, &VisuPanel::OnCommentSashChanged, this);
    sizer->Add(splitter_, 1, wxEXPAND | wxALL, 5);

    view_ = new VisuViewPanel(splitter_, ID_RENDER_VIEW, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER | wxFULL_REPAINT_ON_RESIZE);

    auto* pane = new wxPanel(splitter_, ID_COMMENT_PANE, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* paneSizer = new wxBoxSizer(wxHORIZONTAL);
    pane->SetSizer(paneSizer);
    auto* audio = new wxBoxSizer(wxVERTICAL);
    paneSizer->Add(audio, 0, wxALL, 5);
    audio_ = std::make_unique<AudioCommentPlayer>(pane, audio, ID_PLAY, ID_MEDIA);

    auto* text = new wxBoxSizer(wxVERTICAL);
    paneSizer->Add(text, 1, wxEXPAND | wxALL, 5);
    commentLabel_ = new wxStaticText(pane, wxID_STATIC, _("Comment") + ":");
    text->Add(commentLabel_, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    comment_ =
        new wxTextCtrl(pane, ID_COMMENT, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    text->Add(comment_, 1, wxEXPAND | wxALL, 5);

    splitter_->SplitHorizontally(view_, pane, 300);

    comment_->Bind(wxEVT_KILL_FOCUS, &VisuPanel::OnCommentKillFocus, this);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    observer_ = std::make_unique<ModelObserver>(*this);
    Model::GetInstance()->AddView(observer_.get());
}

void VisuPanel::ResetCamera() {
    if (view_)
        view_->ResetCamera();
}

void VisuPanel::SelectAll() {
    if (CanSelectAll())
        comment_->SetSelection(-1, -1);
}

bool VisuPanel::CanSelectAll() const { return comment_ && wxWindow::FindFocus() == comment_; }

void VisuPanel::SetSashPosition(int position) {
    if (!splitter_)
        return;
    // The splitter keeps the position until it is large enough for it; the
    // first resize after that takes it as the chosen one.
    commentSash_->Forget();
    splitter_->SetSashPosition(position, true);
}

int VisuPanel::GetSashPosition() const { return splitter_ ? splitter_->GetSashPosition() : 0; }

// Without a choice the sash shown before the resize is taken as the chosen
// one. A sash set before the splitter had its size (at start) was never
// shown where it stands; the splitter moves it as it does, and the position
// it then reports is the choice.
void VisuPanel::OnCommentSplitterResize(wxSplitterEvent& event) {
    if (!commentSash_->IsChosen()) {
        if (!commentSash_->Fits(splitter_->GetSashPosition(), event.GetOldSize()))
            return;
        commentSash_->Choose(splitter_->GetSashPosition(), event.GetOldSize());
    }
    event.SetSashPosition(commentSash_->Fitted(event.GetNewSize()));
}

// The splitter reports its own moves on a resize as well: only a position
// other than the one the choice gives at this height is the user's.
void VisuPanel::OnCommentSashChanged(wxSplitterEvent& event) {
    const int length = splitter_->GetClientSize().y;
    if (!commentSash_->IsChosen() || event.GetSashPosition() != commentSash_->Fitted(length))
        commentSash_->Choose(event.GetSashPosition(), length);
    event.Skip();
}

void VisuPanel::OnCommentKillFocus(wxFocusEvent& event) {
    CommitComment();
    event.Skip();
}

void VisuPanel::CommitComment() { Model::GetInstance()->SetComment(comment_->GetValue().utf8_string()); }

void VisuPanel::OnUpdateComment(wxUpdateUIEvent& event) {
    event.Enable(Model::GetInstance()->EditsCanBeKept());
}

void VisuPanel::CommitPendingEdits() {
    if (sideBar_ != nullptr)
        CommitFieldEdits(*sideBar_);
    if (comment_ != nullptr && comment_->IsModified())
        CommitComment();
}

void VisuPanel::UpdateAudioComment() {
    const auto scan = Model::GetInstance()->GetCurrentScan();
    if (!scan || !audio_)
        return;
    const std::vector<std::uint8_t> bytes = HDF::ReadAudioComment(scan->GetFileName());
    if (bytes.empty()) {
        audio_->ShowNoComment();
        return;
    }
    std::vector<std::uint8_t>& last = LastAudioComment();
    if (bytes == last) {
        audio_->ShowLoaded();
        return;
    }
    const auto comment = std::make_shared<audio::AudioComment>(AudioCommentName);
    const wxString path = comment->GetTempFileName();
    // Remembered only once the file holds the bytes and the media control
    // took it, so that equal bytes never enable a button with nothing behind;
    // a file left from other bytes is not loaded.
    if (audio_->Load(comment->SetAudioBuffer(bytes) ? path : wxString()))
        last = bytes;
    else
        last.clear();
}

void VisuPanel::OnToggleViewMode(wxCommandEvent&) {
    if (Model::GetInstance()->Is2DRenderingEnabled())
        view_->SetViewMode(ViewMode::view3D);
    else
        view_->SetViewMode(ViewMode::view2D);
}

void VisuPanel::ModelObserver::OnModelChanged(int changeType) {
    if (changeType == ModelBase::All)
        panel_.UpdateAudioComment();
    if (changeType == ModelBase::Comment || changeType == ModelBase::All)
        panel_.comment_->SetValue(wxString::FromUTF8(Model::GetInstance()->GetComment()));
}

void VisuPanel::OnSnapshots(wxCommandEvent&) {
    SnapshotsDialog dialog(this);
    dialog.ShowModal();
}
