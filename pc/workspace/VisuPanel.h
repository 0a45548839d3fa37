#pragma once

#include "base/model/ModelBase.h"

#include <wx/panel.h>

class VisuViewPanel;
class wxSplitterWindow;
class wxTextCtrl;

// The analysis page: the render view above the scan's comment, which is shown
// read-only, split by the comment splitter (id 11073).
class VisuPanel : public wxPanel {
public:
    static constexpr int kCommentSplitterId = 11073;

    VisuPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
    ~VisuPanel() override;

    void CreateControls();
    VisuViewPanel* GetViewPanel() const { return view_; }
    void ResetCamera();
    // Selects the whole comment while it has the focus.
    void SelectAll();
    bool CanSelectAll() const;
    void SetSashPosition(int position);
    int GetSashPosition() const;

private:
    class ModelObserver : public ModelBase::IView {
    public:
        explicit ModelObserver(VisuPanel& panel) : panel_(panel) {}
        void OnModelUpdated() override;
        void OnModelChanged(int changeType) override;

    private:
        VisuPanel& panel_;
    };

    void ShowComment();

    wxSplitterWindow* splitter_ = nullptr;
    VisuViewPanel* view_ = nullptr;
    wxTextCtrl* comment_ = nullptr;
    ModelObserver observer_;
    bool observing_ = false;
};
