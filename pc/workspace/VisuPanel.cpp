#include "pc/workspace/VisuPanel.h"

#include "base/model/Model.h"
#include "pc/workspace/VisuViewPanel.h"

#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

VisuPanel::VisuPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style), observer_(*this) {}

VisuPanel::~VisuPanel() {
    if (observing_)
        Model::GetInstance()->RemoveView(&observer_);
}

void VisuPanel::CreateControls() {
    splitter_ = new wxSplitterWindow(this, kCommentSplitterId, wxDefaultPosition, wxDefaultSize,
                                     wxSP_3DSASH | wxSP_LIVE_UPDATE | wxNO_BORDER);
    splitter_->SetMinimumPaneSize(0);
    splitter_->SetSashGravity(1.0);
    view_ = new VisuViewPanel(splitter_, wxID_ANY);
    comment_ = new wxTextCtrl(splitter_, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY);
    splitter_->SplitHorizontally(view_, comment_, 300);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter_, 1, wxEXPAND);
    SetSizer(sizer);
    Model::GetInstance()->AddView(&observer_);
    observing_ = true;
}

void VisuPanel::ResetCamera() {
    if (view_)
        view_->ResetCamera();
}

void VisuPanel::SelectAll() {
    if (CanSelectAll())
        comment_->SelectAll();
}

bool VisuPanel::CanSelectAll() const { return comment_ && wxWindow::FindFocus() == comment_; }

void VisuPanel::SetSashPosition(int position) {
    if (splitter_)
        splitter_->SetSashPosition(position, true);
}

int VisuPanel::GetSashPosition() const { return splitter_ ? splitter_->GetSashPosition() : 0; }

void VisuPanel::ShowComment() {
    comment_->ChangeValue(wxString::FromUTF8(Model::GetInstance()->GetComment()));
}

void VisuPanel::ModelObserver::OnModelUpdated() { panel_.ShowComment(); }

void VisuPanel::ModelObserver::OnModelChanged(int changeType) {
    if (changeType == ModelBase::SceneData || changeType == ModelBase::Comment ||
        changeType == ModelBase::All)
        panel_.ShowComment();
}
