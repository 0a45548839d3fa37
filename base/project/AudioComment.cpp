/*
 * Stores a comment's WAV bytes in a file whose path is worked out afresh from the private folder
 * and the name on each call. Writing checks the name, opens the file and loops until the whole
 * buffer is out.
 */
#include "base/project/AudioComment.h"

#include "base/project/PrivateTempDir.h"
#include "common/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>
#include <wx/log.h>

#include <cerrno>

namespace audio {
namespace {
// A slash would lead into another folder, and a NUL would cut the path short at open.
bool IsPlainFileName(const wxString& name) {
    return !name.empty() && name != "." && name != ".." && !name.Contains("/") &&
           !name.Contains(wxUniChar(0));
}
} // namespace

wxString AudioComment::GetTempFileName() const {
    const std::filesystem::path folder = PrivateTempDir();
    if (folder.empty())
        return wxString();
    return wxString::FromUTF8(folder.string()) + "/" + name_ + ".wav";
}

bool AudioComment::SetAudioBuffer(const std::vector<std::uint8_t>& buffer) const {
    if (buffer.empty()) {
        wxLogError("Empty audio comment buffer");
        return false;
    }
    const wxString path = GetTempFileName();
    // O_NOFOLLOW: a link planted in the file's place is refused, never written through.
    const FileDescriptor file(
        IsPlainFileName(name_) && !path.empty()
            ? ::open(path.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)
            : -1);
    // A bad name, a missing folder and a failed open all arrive here as a negative descriptor.
    if (file.Get() < 0) {
        wxLogError("Unable to open temporary wav file %s", path);
        return false;
    }
    std::size_t written = 0;
    while (written < buffer.size()) {
        const ssize_t n = ::write(file.Get(), buffer.data() + written, buffer.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            wxLogError("Unable to write audio comment data to a file %s", path);
            return false;
        }
        // A write may take only part: after 60 of 100 bytes the next starts at 60 with 40 left.
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace audio
