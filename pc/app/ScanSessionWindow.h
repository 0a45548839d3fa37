#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class wxFileName;
class wxWindow;

namespace Filesystem {
class DirObserver;
}

// What the open scan's boxes and steps need of the window they show in: its
// title, its pages and its archive lists.
class ScanSessionWindow {
public:
    virtual ~ScanSessionWindow() = default;
    // The parent of the boxes and busy messages.
    virtual wxWindow* BoxParent() = 0;

    virtual void UpdateTitle() = 0;
    virtual void ResetTitle() = 0;

    // Puts what is being typed on the analysis page into the model.
    virtual void CommitPendingEdits() = 0;
    // The analysis page in front, added where it is missing.
    virtual void ShowAnalysisPage() = 0;
    // The analysis page in front where it is there.
    virtual void SelectAnalysisPage() = 0;
    virtual void ResetAnalysisCamera() = 0;
    // The analysis page takes input only while it shows a scan the user knows.
    virtual void EnableAnalysisPage(bool enable) = 0;

    virtual void RefreshArchiveForFile(const wxFileName& file) = 0;
    // Suspended while Save As writes into the archive.
    virtual std::shared_ptr<Filesystem::DirObserver> GetArchiveObserver() = 0;

    // Answers in place of the save dialog (a test's); empty to ask.
    using SavePathChooser = std::function<wxString(const wxString& folder, const wxString& name)>;
    virtual const SavePathChooser& GetSavePathChooser() const = 0;
};
