/*
 * Plays an audio comment through a hidden media control, with a pictogram and a button that
 * toggles between play and stop. Load hands the file to the control; its loaded event reaches
 * OnMediaReady, which enables the button and sets ReadyToPlay. A click then starts or stops
 * playback according to state_, and the stop event leads back to the same handler.
 */
#include "pc/workspace/AudioCommentPlayer.h"

#include "pc/wx/GuiHelpers.h"

#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mediactrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

AudioCommentPlayer::AudioCommentPlayer(wxWindow* parent, wxSizer* sizer, wxWindowID playId,
                                       wxWindowID mediaId) {
    // The pictures come from the resource archive; missing ones leave the
    // controls without a picture and the page works on.
    pictogramView_ = new wxStaticBitmap(parent, wxID_STATIC, GetResourceBitmap(NoNotesPictogram),
                                        wxDefaultPosition, wxSize(16, 20));
    sizer->Add(pictogramView_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    playButton_ = new wxBitmapButton(parent, playId, GetResourceBitmap(PlayPicture), wxDefaultPosition,
                                     wxDefaultSize, wxBU_AUTODRAW);
    playButton_->SetBitmapDisabled(GetResourceBitmap(PlayDisabledPicture));
    // Stays off until ShowLoaded enables it, so there is no click before a file is ready.
    playButton_->Disable();
    sizer->Add(playButton_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    media_ = new wxMediaCtrl(parent, mediaId, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                             wxEmptyString, wxDefaultValidator, "mediaCtrl");
    media_->Hide();
    sizer->Add(media_, 0, wxALIGN_CENTER_HORIZONTAL);

    // These bindings hold this, so each needs its matching Unbind in the destructor.
    playButton_->Bind(wxEVT_BUTTON, &AudioCommentPlayer::OnClick, this);
    media_->Bind(wxEVT_MEDIA_LOADED, &AudioCommentPlayer::OnMediaReady, this);
    media_->Bind(wxEVT_MEDIA_STOP, &AudioCommentPlayer::OnMediaReady, this);
}

// The controls outlive the player (their parent destroys them later), so
// they must not call back into it.
AudioCommentPlayer::~AudioCommentPlayer() {
    playButton_->Unbind(wxEVT_BUTTON, &AudioCommentPlayer::OnClick, this);
    media_->Unbind(wxEVT_MEDIA_LOADED, &AudioCommentPlayer::OnMediaReady, this);
    media_->Unbind(wxEVT_MEDIA_STOP, &AudioCommentPlayer::OnMediaReady, this);
}

bool AudioCommentPlayer::Load(const wxString& path) {
    // True means only that the control accepted the file; playing becomes possible when
    // wxEVT_MEDIA_LOADED arrives.
    if (wxFileName::FileExists(path) && media_->Load(path))
        return true;
    wxLogError("Unable to load .wav file");
    return false;
}

void AudioCommentPlayer::ShowNoComment() {
    ShowPictogram(NoNotesPictogram);
    playButton_->Disable();
}

void AudioCommentPlayer::ShowLoaded() {
    ShowPictogram(NotesPictogram);
    playButton_->Enable();
}

void AudioCommentPlayer::SetPlayState(State state) {
    state_ = state;
    // Changes the normal picture only; the disabled one set in the constructor stays.
    playButton_->SetBitmapLabel(GetResourceBitmap(state == State::ReadyToPlay ? PlayPicture : StopPicture));
}

void AudioCommentPlayer::ShowPictogram(const char* name) {
    pictogram_ = name;
    pictogramView_->SetBitmap(GetResourceBitmap(name));
}

void AudioCommentPlayer::OnClick(wxCommandEvent& event) {
    if (state_ == State::ReadyToPlay) {
        state_ = State::Playing;
        if (!media_->Play())
            wxLogError("Unable to play audio comment, play failed");
    } else {
        state_ = State::ReadyToPlay;
        if (!media_->Stop())
            wxLogError("Unable to stop audio comment, stop failed");
    }
    SetPlayState(state_);
    // Lets the click travel on, for instance to a handler the parent has for playId.
    event.Skip();
}

// Loaded, and played to its end or stopped: ready to play (again).
void AudioCommentPlayer::OnMediaReady(wxMediaEvent& event) {
    // Playback that runs out by itself also ends in the stop event, so the button returns to its
    // play picture without a click.
    ShowLoaded();
    SetPlayState(State::ReadyToPlay);
    event.Skip();
}
