#pragma once

#include "base/session/ScanSession.h"

class ScanSessionWindow;

// The open scan's questions asked with the window's boxes, and the session's
// steps shown in that window: its messages while a step works, its title,
// pages and boxes afterwards.
class ScanSessionBoxes : public ScanSession::Questions, public ScanSession::Views {
public:
    explicit ScanSessionBoxes(ScanSessionWindow& window) : window_(window) {}
    ChangedAnswer ChangedElsewhere(const wxString& path, ScanSession::Way leaving) override;
    bool SaveFailed(const wxString& path, const std::string& why, ScanSession::Way leaving) override;
    wxString ChooseTarget(const wxFileName& source) override;
    void CommitEdits() override;
    bool Around(Step step, const std::function<void()>& work) override;
    void FrameOpened() override;
    void ShowOpened(const ScanSession::Opened& opened) override;
    void ShowSavedAs(const ScanSession::SavedAs& done) override;
    void ShowRemoval(const ScanSession::Removal& removal) override;

private:
    ScanSessionWindow& window_;
};
