#include "base/vis/ChainInput.h"

#include "common/Exception.h"

#include <vtkImageData.h>

#include <charconv>
#include <cmath>
#include <string>

namespace ChainInput {
namespace {
struct Range {
    const char* name;
    const char* unit;
    float low;
    float high;
};

// Wide margins around what the device records: 50 ps, 5 mm, 30 mm, 4 to 10.
constexpr Range SampleTime{"sample time", " ps", 1.0f, 1000.0f};
constexpr Range SampleDistance{"sample distance", " mm", 0.1f, 1000.0f};
constexpr Range TrackDistance{"track distance", " mm", 0.1f, 10000.0f};
constexpr Range Permittivity{"permittivity", "", MinPermittivity, MaxPermittivity};
// The frequency-wavenumber and morphological stages need a depth extent.
constexpr int MinSamplesPerAScan = 2;

std::string Text(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void Check(const Range& range, float value) {
    if (!(std::isfinite(value) && value >= range.low && value <= range.high))
        throw Exception("The scan's " + std::string(range.name) + " of " + Text(value) + range.unit +
                        " lies outside " + Text(range.low) + " to " + Text(range.high) + range.unit);
}
} // namespace

void CheckQuantities(const Quantities& quantities) {
    Check(SampleTime, quantities.sampleTimePs);
    Check(SampleDistance, quantities.sampleDistanceMm);
    Check(TrackDistance, quantities.trackDistanceMm);
    Check(Permittivity, quantities.permittivity);
}

void CheckVolume(vtkImageData& volume) {
    int dims[3];
    volume.GetDimensions(dims);
    if (dims[0] < MinSamplesPerAScan || dims[1] < 1 || dims[2] < 1)
        throw Exception("The scan's volume of " + std::to_string(dims[0]) + "x" + std::to_string(dims[1]) +
                        "x" + std::to_string(dims[2]) + " samples is too small to process: at least " +
                        std::to_string(MinSamplesPerAScan) + " samples per A-scan are needed");
}

} // namespace ChainInput
