#include "base/scan/Sweep.h"

#include "base/scan/FileExceptions.h"

#include <bit>
#include <cstring>

namespace HDF {

namespace {
static_assert(std::endian::native == std::endian::little, "raw records hold little-endian samples");

void CopySamples(AScan& aScan, std::span<const std::byte> record, std::size_t offset) {
    std::memcpy(aScan.data(), record.data() + offset, aScan.size() * sizeof(std::int16_t));
}

// Antenna geometry along the sweep, in A-scans: the cross channels lie half as
// far off the centre as the outer ones.
struct AlignStep {
    int key;
    std::size_t count;
    bool atEndWhenForward;
};
constexpr AlignStep AlignSteps[] = {
    {4, 14, false}, {5, 7, false}, {3, 7, false}, {7, 7, false}, {1, 7, false}, {8, 14, true},
    {0, 14, true},  {5, 7, true},  {3, 7, true},  {7, 7, true},  {1, 7, true},
};

constexpr bool EveryChannelGrowsAlike() {
    for (const auto& step : AlignSteps) {
        std::size_t growth = 0;
        for (const auto& other : AlignSteps)
            if (other.key == step.key)
                growth += other.count;
        if (growth != Sweep::AlignmentGrowth)
            return false;
    }
    return true;
}
static_assert(EveryChannelGrowsAlike(), "callers size the aligned volumes by AlignmentGrowth");
} // namespace

BScan& Sweep::GetBScan(int key) { return channels[key]; }

void Sweep::AppendRecord(RecordLayout layout, std::size_t sampleCount, std::span<const std::byte> record) {
    const std::size_t runBytes = sampleCount * sizeof(std::int16_t);
    const auto fits = [&](std::size_t offset) {
        return offset <= record.size() && runBytes <= record.size() - offset;
    };
    const auto offsets = GetChannelOffsets(layout);
    bool complete = fits(GetControlOffset(layout));
    for (const auto& channel : offsets)
        complete = complete && fits(channel.offset);
    if (!complete)
        throw InvalidScannerFileException("A-scan record too short");

    for (const auto& channel : offsets)
        CopySamples(GetBScan(channel.key).AddAScan(sampleCount, true), record, channel.offset);
    CopySamples(control.AddAScan(sampleCount, true), record, GetControlOffset(layout));
}

std::size_t Sweep::GetAScanCount() const {
    std::size_t total = 0;
    for (const auto& [key, bScan] : channels)
        total += bScan.GetAScanCount();
    return total;
}

std::size_t Sweep::GetSampleCount() const {
    std::size_t total = 0;
    for (const auto& [key, bScan] : channels)
        total += bScan.GetSampleCount();
    return total;
}

void Sweep::CheckConsistency() const {
    if (channels.empty())
        return;
    const std::size_t count = channels.begin()->second.GetAScanCount();
    for (const auto& [key, bScan] : channels) {
        if (bScan.GetAScanCount() != count)
            throw InconsistentDataException("Number of A-scans per B-scan within a sweep is not consistent");
        bScan.CheckConsistency();
    }
}

void Sweep::PadAScans(std::size_t n) {
    for (auto& [key, bScan] : channels)
        if (bScan.GetAScanCount() < n)
            bScan.PadBack(n - bScan.GetAScanCount());
}

void Sweep::TruncateAScans(std::size_t n) {
    for (auto& [key, bScan] : channels)
        if (bScan.GetAScanCount() > n)
            bScan.RemoveBack(bScan.GetAScanCount() - n);
}

void Sweep::PadChannel(int key, std::size_t count, bool atEnd) {
    const auto it = channels.find(key);
    if (it == channels.end())
        return;
    if (atEnd)
        it->second.PadBack(count);
    else
        it->second.PadFront(count);
}

void Sweep::AlignChannels() {
    // A reversed sweep ran the other way, so its channels shift the other way.
    for (const auto& step : AlignSteps)
        PadChannel(step.key, step.count, step.atEndWhenForward != reversed);
}

} // namespace HDF
