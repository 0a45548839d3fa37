#pragma once

#include "base/session/ScanSession.h"

class MainFrame;

// The open scan's questions asked with the main window's boxes, and the
// session's steps shown in that window: its messages while a step works, its
// title, pages and boxes afterwards.
class ScanSessionBoxes : public ScanSession::Questions, public ScanSession::Views {
public:
    explicit ScanSessionBoxes(MainFrame* frame) : frame_(frame) {}
    ChangedAnswer ChangedElsewhere(const wxString& path, bool leaving) override;
    bool SaveFailed(const wxString& path, const std::string& why,
                    const ScanSession::Leaving* leaving) override;
    wxString ChooseTarget(const wxFileName& source) override;
    void CommitEdits() override;
    bool Around(Step step, const std::function<void()>& work) override;
    void ShowOpened(const ScanSession::Opened& opened) override;
    void ShowSavedAs(const ScanSession::SavedAs& done) override;

private:
    MainFrame* frame_;
};
