// Where the model shows a reflector: scans that make_reflector_scan.py records
// in the device's geometry are opened as the program opens them, and each
// direction's processed volume is read in the model's world frame (the
// chain's output origin and spacing). The reflector's focus, where it comes
// shallowest across the tracks and there its brightest voxel, must lie within
// 3 mm of the generator's truth along the sweep, one track pitch across it
// and 12 mm in depth.

#include "tests/base/model/ModelTestSupport.h"

#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <vtkImageData.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Applied on both sides of the reflector's extent, so a point at 300 mm passes from 297 to 303.
// There is no such constant across the tracks, where the limit is the track pitch from the
// manifest.
constexpr double AlongTolerance = 3.0;  // mm
constexpr double DepthTolerance = 12.0; // mm
// Around the reflector, where its focus is looked for (mm).
constexpr double AlongWindow = 60.0;
// The windows are wider than the tolerances, so a misplaced focus is still found and reported with
// its position instead of as missing.
constexpr double AcrossWindow = 150.0;
constexpr double DepthBelow = 100.0;

// One scan to generate. The strings go into the shell command unquoted, so they must hold no
// spaces or shell characters.
struct Case {
    const char* kind;
    const char* start;
    const char* reversed;
    const char* target;
};

// GoogleTest prints the parameter of a failed case through this operator.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.kind << " " << c.start << ", reversed " << c.reversed << ", " << c.target;
}

// A closed interval with low <= high; a point reflector gives low == high.
struct Range {
    double low, high;
};

// The reflector's extent along world X (axis 1) or Y (axis 2).
Range Extent(const Json::Value& reflector, int axis) {
    const char* name = axis == 1 ? "x" : "y";
    // A reflector without "from" has a single coordinate on each axis, which becomes an interval
    // of zero length.
    if (!reflector.isMember("from"))
        return {reflector[name].asDouble(), reflector[name].asDouble()};
    // The volume's axis 0 is depth, while the manifest's arrays begin with X, hence axis - 1.
    const double a = reflector["from"][axis - 1].asDouble();
    const double b = reflector["to"][axis - 1].asDouble();
    // The ends of a bar may come in either order; the comparisons with low and high need them
    // sorted.
    return {std::min(a, b), std::max(a, b)};
}

// The values along the sweep and in depth come from one voxel, but every track that is about as
// shallow is kept, since a bar across the tracks is shallowest on several.
struct Focus {
    double along;
    std::vector<double> across; // the shallowest tracks
    double depth;
};

// The focus in a processed volume of (depth, X, Y) whose sweeps run along
// world axis `along` (1 X, 2 Y).
std::optional<Focus> FindFocus(vtkImageData& image, int along, const Json::Value& reflector) {
    int dims[3];
    double origin[3], spacing[3];
    image.GetDimensions(dims);
    image.GetOrigin(origin);
    image.GetSpacing(spacing);
    // Swaps 1 and 2: sweeps along X have their tracks side by side in Y, and the reverse.
    const int across = 3 - along;
    const Range alongRange = Extent(reflector, along), acrossRange = Extent(reflector, across);
    const double truthDepth = reflector["depth"].asDouble();
    // World position of a sample. The index counts from 0, as the loops below do, so the image's
    // extent has to start at 0.
    auto mm = [&](int axis, int i) { return origin[axis] + spacing[axis] * i; };
    struct TrackBest {
        double depth, value, across, along;
    };
    // The first pass keeps the brightest voxel of each track near the reflector. The second can
    // only start once all tracks are in, because it compares them with the shallowest one.
    std::vector<TrackBest> best;
    for (int t = 0; t < dims[across]; ++t) {
        const double lateral = mm(across, t);
        if (lateral < acrossRange.low - AcrossWindow || lateral > acrossRange.high + AcrossWindow)
            continue;
        // The value -1 marks a track without a usable sample; it stays there if no position or
        // depth falls inside the window, and the track is then dropped.
        TrackBest track{0, -1, lateral, 0};
        for (int a = 0; a < dims[along]; ++a) {
            const double position = mm(along, a);
            if (position < alongRange.low - AlongWindow || position > alongRange.high + AlongWindow)
                continue;
            for (int d = 0; d < dims[0]; ++d) {
                const double depth = mm(0, d);
                // Samples above depth 0 are left out, as are those far below the reflector: with a
                // true depth of 200 mm, depths from 0 to 300 mm are searched.
                if (depth < 0.0 || depth > truthDepth + DepthBelow)
                    continue;
                // The loops run over track and sweep position, but the voxel is addressed as
                // (depth, X, Y), so `along` and `across` decide which counter goes where.
                int index[3] = {d, 0, 0};
                index[along] = a;
                index[across] = t;
                const double value = image.GetScalarComponentAsDouble(index[0], index[1], index[2], 0);
                // The strict comparison keeps the first of equally bright voxels, the one earlier
                // along the sweep and then the shallower one.
                if (value > track.value)
                    track = {depth, value, lateral, position};
            }
        }
        if (track.value >= 0)
            best.push_back(track);
    }
    if (best.empty())
        return std::nullopt;
    double shallowest = std::numeric_limits<double>::max();
    for (const TrackBest& track : best)
        shallowest = std::min(shallowest, track.depth);
    Focus focus{0, {}, 0};
    double brightest = -1;
    for (const TrackBest& track : best) {
        // Allows for one depth sample of jitter between tracks: with 3 mm samples and a shallowest
        // track at 100 mm, one at 103 mm still counts and one at 106 mm does not.
        if (track.depth > shallowest + 1.5 * spacing[0])
            continue;
        focus.across.push_back(track.across);
        // Only the shallow tracks compete, so a brighter voxel on a deeper track cannot move the
        // focus. The shallowest track always qualifies, so the focus is always filled in.
        if (track.value > brightest) {
            brightest = track.value;
            focus.along = track.along;
            focus.depth = track.depth;
        }
    }
    return focus;
}

// Empty when the focus lies where the reflector is, else what is wrong.
std::string Misplacement(vtkImageData& image, int along, const Json::Value& reflector, double pitch) {
    const auto focus = FindFocus(image, along, reflector);
    if (!focus)
        return "no focus in the window around the reflector";
    const Range alongRange = Extent(reflector, along), acrossRange = Extent(reflector, 3 - along);
    std::ostringstream wrong;
    // For a bar along the sweep any position between its ends is right, so the tolerance is added
    // outside the ends only.
    if (focus->along < alongRange.low - AlongTolerance || focus->along > alongRange.high + AlongTolerance)
        wrong << "along " << focus->along << ", expected " << alongRange.low << " to " << alongRange.high
              << "; ";
    // Each shallow track is checked by itself, so one stray track fails the case even if the
    // brightest one is right. Tracks missing from a bar's length are not reported.
    for (double lateral : focus->across)
        if (lateral < acrossRange.low - pitch || lateral > acrossRange.high + pitch)
            wrong << "across " << lateral << ", expected " << acrossRange.low << " to " << acrossRange.high
                  << "; ";
    if (std::abs(focus->depth - reflector["depth"].asDouble()) > DepthTolerance)
        wrong << "depth " << focus->depth << ", expected " << reflector["depth"].asDouble();
    return wrong.str();
}

// Each case gets its own folder and model. Members are destroyed in reverse order, so the model
// goes before the folder that holds its scan.
class ModelPlacement : public ::testing::TestWithParam<Case> {
protected:
    KdTest::TempFolder folder{"model-placement"};
    ModelTest::CountingModel model;
};

TEST_P(ModelPlacement, TheFocusLiesWhereTheReflectorIs) {
    const Case& c = GetParam();
    const std::string scan = (folder.Path() / "scan.zscan").string();
    const std::string manifestPath = (folder.Path() / "scan.json").string();
    int status = 0;
    const std::string command = std::string(KD_PYTHON) + " " +
                                KdTest::ShellQuoted(KdTest::SourcePath("tools/make_reflector_scan.py")) +
                                " " + KdTest::ShellQuoted(scan) + " --kind " + c.kind + " --start " +
                                c.start + " --reversed " + c.reversed + " --target " + c.target +
                                " --samples 160 --manifest " + KdTest::ShellQuoted(manifestPath);
    KdTest::CommandOutput(command, &status);
    // Without a generated scan there is no manifest to parse, so the test stops here and shows the
    // command to rerun by hand.
    ASSERT_EQ(status, 0) << command;
    Json::Value manifest;
    std::ifstream(manifestPath) >> manifest;

    model.OpenScan(scan, true);
    const bool quick = std::string(c.kind) == "quick";
    // A quick scan is checked in its X volume only; the grids are checked in X and then in Y.
    for (int y = 0; y < (quick ? 1 : 2); ++y) {
        PreProcessScan& chain = *(y == 1 ? model.GetScanObjectsY() : model.GetScanObjectsX())->chain;
        // The chain has to run before its output image is read.
        chain.Update();
        vtkImageData* volume = chain.GetImageOutput();
        ASSERT_NE(volume, nullptr);
        // Both volumes are held against the same reflectors in world coordinates; only the axis
        // the sweeps run along changes, 1 for X and 2 for Y.
        for (const Json::Value& reflector : manifest["reflectors"])
            EXPECT_EQ(Misplacement(*volume, y == 1 ? 2 : 1, reflector, manifest["trackDistance"].asDouble()),
                      "")
                << (y == 1 ? "Y" : "X") << " volume";
    }
}

// Each kind of scan meets each target once. The grids also go through all three settings of
// reversed, the quick scans only through none and all.
INSTANTIATE_TEST_SUITE_P(Scans, ModelPlacement,
                         ::testing::Values(Case{"quick", "Left-Right", "none", "point"},
                                           Case{"quick", "Right-Left", "all", "bar-x"},
                                           Case{"quick", "Bottom-Up", "none", "bar-y"},
                                           Case{"4x4", "TopLeft", "alternate", "point"},
                                           Case{"4x4", "BottomRight", "all", "bar-y"},
                                           Case{"4x4", "TopRight", "none", "bar-x"},
                                           Case{"8x8", "TopLeft", "none", "bar-x"},
                                           Case{"8x8", "TopRight", "alternate", "point"},
                                           Case{"8x8", "BottomLeft", "all", "bar-y"}));
} // namespace
