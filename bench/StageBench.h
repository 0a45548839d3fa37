#pragma once

// Timing one processing-chain stage on a whole volume.

#include "bench/BenchSupport.h"
#include "src/Imaging/AlgoBase.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace Bench {

// Runs stage from in into a buffer of the same size, as the chain's filters
// do, and counts the bytes it reads and writes.
inline void RunStage(benchmark::State& state, const TPX::AlgoBase& stage, const VolumeShape& shape,
                     const std::vector<float>& in) {
    std::vector<float> out(in.size());
    const TPX::ImageProps props(shape.samples, shape.traces, shape.bscans);
    // A process measures the FFTW plans of its shapes once; a first run
    // untimed keeps that out of the figure when a single run is measured.
    stage.Execute(in.data(), props, out.data(), props);
    for (auto _ : state) {
        stage.Execute(in.data(), props, out.data(), props);
        benchmark::ClobberMemory();
    }
    SetVolumeBytes(state, in.size());
}

} // namespace Bench
