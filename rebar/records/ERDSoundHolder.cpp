#include "rebar/records/ERDSoundHolder.h"

#include "common/AtomicFile.h"
#include "common/StdioFile.h"
#include "rebar/vkf/AVKF_Visitor.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace VKF {

namespace {
// A RIFF/WAVE file: "RIFF", the chunk length, "WAVE".
constexpr std::size_t kWaveHeader = 16;
} // namespace

void ERDSoundHolder::Accept(AVKF_Visitor* visitor) {
    static const std::uint8_t kNothing = 0;
    if (visitor) {
        visitor->WriteUNDEFINED(static_cast<std::uint32_t>(bytes_.size()),
                                bytes_.empty() ? &kNothing : bytes_.data());
    }
}

void ERDSoundHolder::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    bytes_.clear();
    const std::uint8_t* data = nullptr;
    std::uint32_t count = 0;
    visitor->GetUNDEFINED(data, count);
    if (data && count > 0) {
        bytes_.assign(data, data + count);
    }
}

SoundClip ERDSoundHolder::GetSound() const {
    SoundClip clip;
    clip.length = static_cast<std::uint32_t>(bytes_.size());
    clip.data = bytes_.empty() ? nullptr : bytes_.data();
    if (bytes_.size() > kWaveHeader && std::memcmp(bytes_.data(), "RIFF", 4) == 0 &&
        std::memcmp(bytes_.data() + 8, "WAVE", 4) == 0) {
        clip.format = kFormatWave;
    }
    return clip;
}

bool ERDSoundHolder::LoadFromFile(const char* path) {
    bytes_ = {};
    if (!path) {
        return true;
    }
    StdioFile file = StdioFile::Open(path, "rb");
    if (!file.IsOpen()) {
        return false;
    }
    if (std::fseek(file.Get(), 0, SEEK_END) != 0) {
        return false;
    }
    const long length = std::ftell(file.Get());
    // The file format counts a value's bytes in 32 bits.
    if (length < 0 || static_cast<unsigned long>(length) > std::numeric_limits<std::uint32_t>::max() ||
        std::fseek(file.Get(), 0, SEEK_SET) != 0) {
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
    if (std::fread(bytes.data(), 1, bytes.size(), file.Get()) != bytes.size()) {
        return false;
    }
    if (!file.Close()) {
        return false;
    }
    bytes_ = std::move(bytes);
    return true;
}

bool ERDSoundHolder::SaveToFile(const char* path) const {
    if (!path || bytes_.empty()) {
        return false;
    }
    AtomicFile file(path);
    return file.IsOpen() && std::fwrite(bytes_.data(), 1, bytes_.size(), file.Stream()) == bytes_.size() &&
           file.Commit();
}

} // namespace VKF
