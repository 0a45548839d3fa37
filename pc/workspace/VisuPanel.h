#pragma once

#include "base/model/ModelBase.h"

#include <wx/panel.h>

#include <memory>

class AudioCommentPlayer;
class SashLayout;
class VisuControls;
class VisuViewPanel;
class wxFocusEvent;
class wxSplitterEvent;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

// The analysis page: the side bar on the left; to its right the render view
// above the open scan's comment pane (its audio comment with a play button,
// and its editable text comment), split by the comment splitter.
class VisuPanel : public wxPanel {
public:
    enum Ids {
        ID_SIDE_BAR = 11053,
        ID_COMMENT_SPLITTER = 11073,
        ID_RENDER_VIEW = 11075,
        ID_COMMENT_PANE = 11081,
        ID_PLAY = 11082,
        ID_MEDIA = 11083,
        ID_COMMENT = 11084
    };
    static constexpr int kCommentSplitterId = ID_COMMENT_SPLITTER;

    VisuPanel();
    VisuPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
    ~VisuPanel() override;

    void CreateControls();
    VisuViewPanel* GetViewPanel() const { return view_; }
    VisuControls* GetSideBar() const { return sideBar_; }
    void ResetCamera();
    // Selects the whole comment while it has the focus; nothing otherwise.
    void SelectAll();
    bool CanSelectAll() const;
    // The comment splitter's sash, set from the stored settings; at every
    // height it stands where the user's last choice puts it.
    void SetSashPosition(int position);
    int GetSashPosition() const;

    // Hands what the user typed into a field of the page and has not yet
    // left (a number field, the comment) to the open scan, for which it was
    // typed, before the model takes another scan.
    void CommitPendingEdits();

    // Shows the open scan's audio comment: written to the private temporary
    // folder and loaded into the media control when its bytes are new.
    void UpdateAudioComment();
    // Null until the controls are built.
    const AudioCommentPlayer* GetAudioComment() const { return audio_.get(); }

private:
    class ModelObserver : public ModelBase::IView {
    public:
        explicit ModelObserver(VisuPanel& panel) : panel_(panel) {}
        void OnModelUpdated() override {}
        void OnModelChanged(int changeType) override;

    private:
        VisuPanel& panel_;
    };

    void OnUpdateComment(wxUpdateUIEvent& event);
    void OnToggleViewMode(wxCommandEvent& event);
    void OnSnapshots(wxCommandEvent& event);
    void OnCommentKillFocus(wxFocusEvent& event);
    void OnCommentSplitterResize(wxSplitterEvent& event);
    void OnCommentSashChanged(wxSplitterEvent& event);
    void CommitComment();

    VisuControls* sideBar_ = nullptr;
    wxSplitterWindow* splitter_ = nullptr;
    VisuViewPanel* view_ = nullptr;
    wxStaticText* commentLabel_ = nullptr;
    wxTextCtrl* comment_ = nullptr;
    std::unique_ptr<AudioCommentPlayer> audio_;
    std::unique_ptr<SashLayout> commentSash_;
    std::unique_ptr<ModelObserver> observer_;

    wxDECLARE_DYNAMIC_CLASS(VisuPanel);
    wxDECLARE_EVENT_TABLE();
};
