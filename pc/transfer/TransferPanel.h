#pragma once

#include <wx/event.h>
#include <wx/panel.h>

#include <set>

class AppConfig;
class wxFileName;
class wxSplitterWindow;

// The project-management page. This first form holds its two splitters
// (device side 11031, archive side 11047) and its listeners; it shows no
// projects yet, so every query answers false and every command does nothing.
class TransferPanel : public wxPanel {
public:
    static constexpr int kDeviceSplitterId = 11031;
    static constexpr int kArchiveSplitterId = 11047;

    // What the main window hears of the page.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnDeviceChanged() {}
        virtual void OnArchiveListCleared() {}
        // Projects or scans were renamed, reloaded or deleted.
        virtual void OnContentChanged() {}
    };

    TransferPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);

    void AddListener(Listener* listener) { listeners_.insert(listener); }
    void RemoveListener(Listener* listener) { listeners_.erase(listener); }
    void NotifyContentChanged();

    void LoadSettings(AppConfig& config);
    void SaveSettings(AppConfig& config);

    void Cut() {}
    void CopyToClipboard() {}
    void Paste() {}
    void DeleteSelection() {}
    void SelectAll() {}
    void InvertSelection() {}
    void CopyPathsToClipboard() {}
    bool CanCut() const { return false; }
    bool CanCopy() const { return false; }
    bool CanPaste() const { return false; }
    bool HasSelection() const { return false; }
    bool HasActiveList() const { return false; }

    void RefreshArchiveScans() {}
    void RefreshArchiveForFile(const wxFileName&) {}
    void SelectDevice(const wxString&) {}
    void SetLargePreviews(bool on) { largePreviews_ = on; }
    bool HasLargePreviews() const { return largePreviews_; }

    void SetSashPosition(int position);
    int GetSashPosition() const;

private:
    wxSplitterWindow* deviceSplitter_;
    wxSplitterWindow* archiveSplitter_;
    std::set<Listener*> listeners_;
    bool largePreviews_ = false;
};

// Queued to the main window by the archive watcher, the changed path as text.
wxDECLARE_EVENT(KD_EVT_ARCHIVE_CHANGED, wxCommandEvent);
