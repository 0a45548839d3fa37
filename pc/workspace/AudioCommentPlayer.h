#pragma once

#include <wx/defs.h>
#include <wx/string.h>

class wxBitmapButton;
class wxCommandEvent;
class wxMediaCtrl;
class wxMediaEvent;
class wxSizer;
class wxStaticBitmap;
class wxWindow;

// A scan's audio comment as a page shows it: a pictogram that says whether
// there is one, a button that plays it and stops it again, and the hidden
// media control that plays the file. The controls belong to their parent
// window; the player must be destroyed before them.
class AudioCommentPlayer {
public:
    // The play button's states.
    enum class State { Playing, ReadyToPlay };

    // The pictures, by their names in the resource archive.
    static constexpr const char* NotesPictogram = "res/iNotes_small.png";
    static constexpr const char* NoNotesPictogram = "res/iNotes_small_disable.png";
    static constexpr const char* PlayPicture = "res/iPlay.png";
    static constexpr const char* PlayDisabledPicture = "res/iPlay_disable.png";
    static constexpr const char* StopPicture = "res/iStop.png";

    // Builds the controls in parent and stacks them into sizer; the button
    // stays disabled until a file is loaded.
    AudioCommentPlayer(wxWindow* parent, wxSizer* sizer, wxWindowID playId, wxWindowID mediaId);
    ~AudioCommentPlayer();
    AudioCommentPlayer(const AudioCommentPlayer&) = delete;
    AudioCommentPlayer& operator=(const AudioCommentPlayer&) = delete;

    // Hands the file to the media control; the button is enabled once the
    // control reports it loaded. False, and reported, when the file is
    // missing (an empty path counts as missing) or the control refuses it.
    bool Load(const wxString& path);
    // The scan has no audio comment.
    void ShowNoComment();
    // The file loaded before is still the scan's comment.
    void ShowLoaded();

    State GetPlayState() const { return state_; }
    const char* GetPictogramName() const { return pictogram_; }

private:
    void SetPlayState(State state);
    void ShowPictogram(const char* name);
    void OnClick(wxCommandEvent& event);
    void OnMediaReady(wxMediaEvent& event);

    wxStaticBitmap* pictogramView_ = nullptr;
    wxBitmapButton* playButton_ = nullptr;
    wxMediaCtrl* media_ = nullptr;
    State state_ = State::ReadyToPlay;
    const char* pictogram_ = NoNotesPictogram;
};
