#include "base/scan/SweepList.h"

#include <algorithm>

namespace HDF {

namespace {
constexpr int KeyTX1RX1 = 8;
constexpr int KeyTX3RX3 = 0;
// Placeholder sweeps look like one record of the device's fixed A-scan length.
constexpr std::size_t RawSamplesPerAScan = 200;
} // namespace

void SweepList::AddEmptySweep(RecordLayout layout) {
    Sweep sweep;
    for (const auto& channel : GetChannelOffsets(layout))
        sweep.GetBScan(channel.key).AddAScan(RawSamplesPerAScan, false);
    sweeps_.push_back(std::move(sweep));
}

void SweepList::CheckConsistency() const {
    for (const auto& sweep : sweeps_)
        sweep.CheckConsistency();
}

std::size_t SweepList::GetSampleCount() const {
    std::size_t total = 0;
    for (const auto& sweep : sweeps_)
        total += sweep.GetSampleCount();
    return total;
}

const BScan* SweepList::FirstTrackWithSamples() const {
    const auto it = std::find_if(sweeps_.begin(), sweeps_.end(),
                                 [](const Sweep& sweep) { return sweep.GetSampleCount() != 0; });
    if (it == sweeps_.end())
        return nullptr;
    const auto track = it->channels.find(KeyTX1RX1);
    return track == it->channels.end() ? nullptr : &track->second;
}

std::size_t SweepList::GetSamplesPerAScan() const {
    const BScan* track = FirstTrackWithSamples();
    return track == nullptr || track->aScans.empty() ? 0 : track->aScans.front().size();
}

std::size_t SweepList::GetAScanCount() const {
    const BScan* track = FirstTrackWithSamples();
    return track == nullptr ? 0 : track->GetAScanCount();
}

double SweepList::GetMeanDelayTemperature() const {
    double mean = 0.0;
    double counted = 0.0;
    for (const auto& sweep : sweeps_) {
        if (sweep.GetAScanCount() == 0)
            continue;
        mean = (mean * counted + sweep.meanDelayTemperature) / (counted + 1.0);
        counted += 1.0;
    }
    return mean;
}

std::size_t SweepList::GetMaxAScanCount() const {
    std::size_t largest = 0;
    for (const auto& sweep : sweeps_) {
        const auto track = sweep.channels.find(KeyTX3RX3);
        if (track != sweep.channels.end())
            largest = std::max(largest, track->second.GetAScanCount());
    }
    return largest;
}

void SweepList::PadAScans(std::size_t n) {
    for (auto& sweep : sweeps_)
        sweep.PadAScans(n);
}

void SweepList::TruncateAScans(std::size_t n) {
    for (auto& sweep : sweeps_)
        sweep.TruncateAScans(n);
}

void SweepList::AlignChannels() {
    for (auto& sweep : sweeps_)
        sweep.AlignChannels();
}

} // namespace HDF
