#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace audio {

// A scan's spoken comment as an ordinary WAV file that media controls can
// load. The name alone decides the file, so two comments of the same name
// share it; destroying a comment leaves its file in place.
class AudioComment {
public:
    explicit AudioComment(const wxString& name) : name_(name) {}

    const wxString& GetName() const { return name_; }
    // The name plus ".wav" in the process's private temporary folder; empty
    // when that folder cannot be made.
    wxString GetTempFileName() const;
    // Writes the bytes unchanged (a whole WAV file, header included) to the
    // temporary file, replacing its content. An empty buffer, a name that is
    // not one plain file-name component, or a symbolic link in the file's
    // place are refused (logged, false).
    bool SetAudioBuffer(const std::vector<std::uint8_t>& buffer) const;

private:
    wxString name_;
};

} // namespace audio
