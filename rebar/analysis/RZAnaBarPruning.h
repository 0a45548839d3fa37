#pragma once

#include <cstdint>
#include <vector>

namespace MIREL {

// One bar as a fit round left it, position in samples.
struct RZAnaFittedBar {
    double amplitude = 0.0;
    double width = 0.0;
    double position = 0.0;
    std::uint8_t code = 254;
    std::uint32_t cutBacks = 0;
};

// The rules that pick the one bar a fit round removes, in the order they are
// asked; each answers the index of its bar, or -1. sampleCount is the length
// of the fitted stretch.
namespace RZAnaBarPruning {
int FarOutside(const std::vector<RZAnaFittedBar>& bars, double sampleCount);
int OutOfLimits(const std::vector<RZAnaFittedBar>& bars);
int Weakest(const std::vector<RZAnaFittedBar>& bars, double channelThreshold);
int ClosestPair(const std::vector<RZAnaFittedBar>& bars, double sampleCount);
// minimumDistance: 20 samples with shared-fit bars, else the bars' median diameter + 20.
int Crowded(const std::vector<RZAnaFittedBar>& bars, double sampleCount, double minimumDistance);
int MostCutBack(const std::vector<RZAnaFittedBar>& bars);
int Select(const std::vector<RZAnaFittedBar>& bars, double sampleCount, double channelThreshold,
           double minimumDistance);
} // namespace RZAnaBarPruning

} // namespace MIREL
