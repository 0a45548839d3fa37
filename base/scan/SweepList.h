#pragma once

#include "base/scan/RecordLayout.h"
#include "base/scan/Sweep.h"

#include <cstddef>
#include <deque>
#include <utility>

namespace HDF {

// The sweeps of one axis, first sweep first. Sweeps are numbered from 1 in
// labels and in the scan file, from 0 here.
class SweepList {
public:
    using Container = std::deque<Sweep>;

    void Add(const Sweep& sweep) { sweeps_.push_back(sweep); }
    void Add(Sweep&& sweep) { sweeps_.push_back(std::move(sweep)); }
    // New sweeps are default sweeps.
    void Resize(std::size_t count) { sweeps_.resize(count); }
    std::size_t size() const { return sweeps_.size(); }
    bool empty() const { return sweeps_.empty(); }
    Sweep& operator[](std::size_t index) { return sweeps_[index]; }
    const Sweep& operator[](std::size_t index) const { return sweeps_[index]; }
    Container::iterator begin() { return sweeps_.begin(); }
    Container::iterator end() { return sweeps_.end(); }
    Container::const_iterator begin() const { return sweeps_.begin(); }
    Container::const_iterator end() const { return sweeps_.end(); }

    // A placeholder for a sweep whose data block is empty: one zero A-scan of
    // 200 samples per channel of the layout, none of them counted as measured.
    void AddEmptySweep(RecordLayout layout);
    // The first failing sweep's InconsistentDataException propagates.
    void CheckConsistency() const;

    std::size_t GetSampleCount() const;
    // Both describe the TX1RX1 B-scan of the first sweep that holds samples;
    // 0 when no sweep does.
    std::size_t GetSamplesPerAScan() const;
    std::size_t GetAScanCount() const;
    // The running mean over the sweeps that hold A-scans: 0.0 when none does,
    // NaN when one of them has no temperature.
    double GetMeanDelayTemperature() const;
    // The largest TX3RX3 A-scan count among the sweeps that have channels.
    std::size_t GetMaxAScanCount() const;

    void PadAScans(std::size_t n);
    void TruncateAScans(std::size_t n);
    void AlignChannels();

private:
    const BScan* FirstTrackWithSamples() const;

    Container sweeps_;
};

} // namespace HDF

// Named without the namespace by their callers throughout the code base.
using HDF::SweepList;
