#pragma once

#include "rebar/vkf/ARAWDATA.h"

#include <cstdint>
#include <vector>

namespace VKF {

// What ERDSoundHolder::GetSound hands out: the held bytes, not a copy.
struct SoundClip {
    std::uint32_t format = 0; // 1 for a RIFF/WAVE file, else 0
    std::uint32_t length = 0;
    const std::uint8_t* data = nullptr;
};

// The audio comment of a scan: a whole sound file, normally RIFF/WAVE, kept
// as the bytes it came with.
class ERDSoundHolder : public ARAWDATA {
public:
    static constexpr std::uint16_t kKind = 1025;
    static constexpr std::uint32_t kFormatWave = 1;

    std::uint16_t GetKind() const override { return kKind; }
    std::uint16_t GetSubIndex() const override { return 1; }
    const char* GetName() const override { return "Sound.RAW"; }
    void Accept(AVKF_Visitor* visitor) override;
    void Read(AVKF_Visitor* visitor) override;

    virtual bool HasSound() const { return !bytes_.empty(); }
    virtual SoundClip GetSound() const;
    // A null path clears the sound and succeeds; on failure the sound is empty.
    virtual bool LoadFromFile(const char* path);
    // Exchanges the clips of two records.
    void Swap(ERDSoundHolder& other) { bytes_.swap(other.bytes_); }
    // False without a path or without a sound; the file is replaced only when
    // every byte was written.
    virtual bool SaveToFile(const char* path) const;

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace VKF
