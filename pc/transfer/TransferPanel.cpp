#include "pc/transfer/TransferPanel.h"

#include <wx/sizer.h>
#include <wx/splitter.h>

wxDEFINE_EVENT(KD_EVT_ARCHIVE_CHANGED, wxCommandEvent);

namespace {
// A splitter with two empty panes, the lists of one side to come.
wxSplitterWindow* MakeSide(wxWindow* parent, wxWindowID id) {
    auto* splitter = new wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3DSASH | wxSP_LIVE_UPDATE | wxNO_BORDER);
    splitter->SetMinimumPaneSize(0);
    splitter->SplitVertically(new wxPanel(splitter), new wxPanel(splitter), 200);
    return splitter;
}
} // namespace

TransferPanel::TransferPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                             long style)
    : wxPanel(parent, id, position, size, style), deviceSplitter_(MakeSide(this, kDeviceSplitterId)),
      archiveSplitter_(MakeSide(this, kArchiveSplitterId)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(deviceSplitter_, 1, wxEXPAND);
    sizer->Add(archiveSplitter_, 1, wxEXPAND);
    SetSizer(sizer);
}

void TransferPanel::NotifyContentChanged() {
    for (Listener* listener : listeners_)
        listener->OnContentChanged();
}

void TransferPanel::LoadSettings(AppConfig&) {}

void TransferPanel::SaveSettings(AppConfig&) {}

void TransferPanel::SetSashPosition(int position) {
    deviceSplitter_->SetSashPosition(position, true);
    archiveSplitter_->SetSashPosition(position, true);
}

int TransferPanel::GetSashPosition() const { return deviceSplitter_->GetSashPosition(); }
