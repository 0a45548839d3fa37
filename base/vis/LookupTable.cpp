/*
 * Fills a vtkLookupTable with a colour map and moves the range of values it spans. The
 * interpolated maps pass their control points through BuildFrom to Build, which sizes the table,
 * resets the range to full scale and mixes the colours; the coverage map writes its four entries
 * directly. Contrast and the two percentages are not stored: they are written to and worked out
 * from the table's one range, so SetContrast replaces limits set by percentage.
 */
#include "base/vis/LookupTable.h"

#include <vtkLookupTable.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The processed images' display scale.
constexpr double FullScale = 65535.0;

struct Rgb {
    float r, g, b;
};

// Builds the table from control points given as colours.
void BuildFrom(LookupTable& lut, const std::vector<Rgb>& points, float step) {
    std::vector<float> red, green, blue;
    for (const Rgb& p : points) {
        red.push_back(p.r);
        green.push_back(p.g);
        blue.push_back(p.b);
    }
    lut.Build(red.data(), green.data(), blue.data(), static_cast<int>(points.size()), step);
}

// Both 64-point maps are sampled at g = k / 63.
constexpr int RampPoints = 64;

std::vector<Rgb> CopperPoints() {
    std::vector<Rgb> points;
    for (int k = 0; k < RampPoints; ++k) {
        const double g = k / 63.0;
        // Red reaches 1 at g = 0.8 and is held there from k = 51 on, while green and blue rise to
        // the end.
        points.push_back({static_cast<float>(std::min(1.0, 1.25 * g)),
                          static_cast<float>(std::min(1.0, 0.7812 * g)),
                          static_cast<float>(std::min(1.0, 0.4975 * g))});
    }
    return points;
}

// sqrt((2 g + hot) / 3) per channel, hot being a 64-point hot ramp.
std::vector<Rgb> PinkPoints() {
    std::vector<Rgb> points;
    for (int k = 0; k < RampPoints; ++k) {
        const double g = k / 63.0;
        const double hotRed = std::min(1.0, (k + 1) / 24.0);
        // Red fills up over k = 0 .. 23, green over 24 .. 47 and blue over 48 .. 63. At k = 63 all
        // three and g are 1, so the map ends in white.
        const double hotGreen = k < 24 ? 0.0 : k < 48 ? (k - 23) / 24.0 : 1.0;
        const double hotBlue = k < 48 ? 0.0 : (k - 47) / 16.0;
        auto channel = [g](double hot) { return static_cast<float>(std::sqrt((2.0 * g + hot) / 3.0)); };
        points.push_back({channel(hotRed), channel(hotGreen), channel(hotBlue)});
    }
    return points;
}

} // namespace

LookupTable::LookupTable() : table(vtkLookupTable::New()) {}

LookupTable::~LookupTable() {
    // Drops the reference taken by New(); a VTK object holding its own reference keeps the table
    // alive.
    table->Delete();
    table = nullptr;
}

void LookupTable::SetContrast(signed char contrast) {
    // A contrast of 50 gives half = 0.25 and the range 16383.75 .. 49151.25.
    const double half = contrast / 200.0;
    table->SetTableRange((0.5 - half) * FullScale, (0.5 + half) * FullScale);
}

int LookupTable::GetContrast() const {
    // Worked out from the lower end alone, so a maximum changed by SetRangeMaxPercent does not
    // show here.
    return static_cast<int>((0.5 - table->GetTableRange()[0] / FullScale) * 200.0);
}

void LookupTable::SetRangeMaxPercent(signed char percent) {
    const double* range = table->GetTableRange();
    table->SetTableRange(range[0], percent / 100.0 * FullScale);
}

void LookupTable::SetRangeMinPercent(signed char percent) {
    const double* range = table->GetTableRange();
    table->SetTableRange(percent / 100.0 * FullScale, range[1]);
}

int LookupTable::GetRangeMaxPercent() const {
    return static_cast<int>(table->GetTableRange()[1] / FullScale * 100.0);
}

int LookupTable::GetRangeMinPercent() const {
    return static_cast<int>(table->GetTableRange()[0] / FullScale * 100.0);
}

void LookupTable::Build(const float red[], const float green[], const float blue[], int n, float step) {
    // Nine points at step 32 give 8 * 32 + 1 = 257 entries, the last one exactly on the last
    // point.
    const float size = static_cast<float>(n - 1) * step + 1.0f;
    const int entries = static_cast<int>(size);
    table->SetNumberOfTableValues(entries);
    table->SetTableRange(0.0, FullScale);
    for (int index = 0; index < entries; ++index) {
        const float i = static_cast<float>(index);
        const int lower = static_cast<int>(std::floor(i / step));
        const int upper = lower + 1;
        const float dLower = std::fabs(i - step * static_cast<float>(lower));
        const float dUpper = std::fabs(i - step * static_cast<float>(upper));
        // At the last entry lower is n - 1 and upper would be n. The clamp keeps the read inside
        // the arrays, and dLower is 0 there, so the last colour comes out unmixed.
        const int k = std::min(upper, n - 1);
        // The weights are crossed so that the nearer point counts more. Entry 40 at step 32 has
        // dLower = 8 and dUpper = 24: a quarter of point 2 and three quarters of point 1.
        auto mix = [&](const float c[]) { return (dLower * c[k] + dUpper * c[lower]) / (dLower + dUpper); };
        table->SetTableValue(index, mix(red), mix(green), mix(blue), 1.0);
    }
    table->Build();
}

JetLUT::JetLUT() {
    BuildFrom(*this,
              {{0, 0, 0.5f},
               {0, 0, 1},
               {0, 0.5f, 1},
               {0, 1, 1},
               {0.5f, 1, 0.5f},
               {1, 1, 0},
               {1, 0.5f, 0},
               {1, 0, 0},
               {0.5f, 0, 0}},
              32.0f);
}

GreyLUT::GreyLUT() { BuildFrom(*this, {{0, 0, 0}, {1, 1, 1}}, 256.0f); }

CopperLUT::CopperLUT() { BuildFrom(*this, CopperPoints(), 4.0f); }

Gssi3LUT::Gssi3LUT() { BuildFrom(*this, {{0, 0, 0.4f}, {1, 1, 1}, {0.4f, 0, 0}}, 128.0f); }

InvGreyLUT::InvGreyLUT() { BuildFrom(*this, {{1, 1, 1}, {0, 0, 0}}, 256.0f); }

HotLUT::HotLUT() { BuildFrom(*this, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, 85.0f); }

HsvLUT::HsvLUT() {
    // Red stands at both ends, so the lowest and highest values look alike; six steps of 42 give
    // 253 entries.
    BuildFrom(*this, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, 42.0f);
}

PinkLUT::PinkLUT() { BuildFrom(*this, PinkPoints(), 4.0f); }

BoneLUT::BoneLUT() {
    BuildFrom(*this, {{0, 0, 0}, {0.3194f, 0.3194f, 0.4444f}, {0.6528f, 0.7778f, 0.7778f}, {1, 1, 1}}, 85.0f);
}

ScanCoverageLUT::ScanCoverageLUT() {
    table->SetNumberOfTableValues(4);
    table->SetTableRange(0.0, FullScale);
    // Runs before the values are set, so the four entries written below are the ones that stay.
    table->Build();
    table->SetTableValue(0, 0.0, 0.0, 0.0, 0.5);
    table->SetTableValue(1, 0.33, 0.33, 0.33, 0.5);
    table->SetTableValue(2, 0.66, 0.66, 0.66, 0.5);
    // Opacity 0 makes the top quarter of the range invisible, while the three greys below it are
    // half transparent.
    table->SetTableValue(3, 1.0, 1.0, 1.0, 0.0);
}
