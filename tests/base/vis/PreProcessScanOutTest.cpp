#include "base/vis/PreProcessScanOut.h"
#include "VisTestSupport.h"
#include "base/vis/ChainStages.h"

#include <vtkImageChangeInformation.h>

#include <cmath>
#include <cstring>

namespace {
struct OutputCase {
    const char* behaviour;
    bool yDirection;
    int dims[3];
    double spacing[3];
};
} // namespace

using PreProcessScanOutTest = VisTest;

TEST_F(PreProcessScanOutTest, DirectionsShareTheSceneAxes) {
    const OutputCase cases[] = {
        {"X keeps traces along y", false, {100, 40, 25}, {2, 5, 10}},
        {"Y puts B-scans along y", true, {100, 25, 40}, {2, 10, 5}},
    };
    for (const auto& c : cases) {
        PreProcessScan::Out out(c.yDirection);
        out.SetInputData(
            MakeFloatVolume(100, 40, 25, [](int s, int t, int b) { return float(s + 2 * t + 3 * b); }));
        out.GetInformationChanger()->SetOutputSpacing(2, c.yDirection ? 10 : 5, c.yDirection ? 5 : 10);
        vtkImageData* image = out.GetImageOutput();
        int dims[3];
        image->GetDimensions(dims);
        double spacing[3];
        image->GetSpacing(spacing);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dims[i], c.dims[i]) << c.behaviour;
            EXPECT_EQ(spacing[i], c.spacing[i]) << c.behaviour;
        }
        EXPECT_EQ(image->GetScalarType(), VTK_UNSIGNED_SHORT) << c.behaviour;
        double range[2];
        image->GetScalarRange(range);
        EXPECT_EQ(range[0], 0.0) << c.behaviour;
        EXPECT_EQ(range[1], 65535.0) << c.behaviour;
        // The sample of trace 7, B-scan 3 keeps its place in the scene's frame.
        const int y = c.yDirection ? 3 : 7;
        const int z = c.yDirection ? 7 : 3;
        const double expected = (10 + 14 + 9) * 65535.0 / (99 + 78 + 72);
        EXPECT_NEAR(image->GetScalarComponentAsDouble(10, y, z, 0), expected, 1.0) << c.behaviour;
    }
}

TEST_F(PreProcessScanOutTest, ConstantResultGivesZeros) {
    PreProcessScan::Out out(false);
    out.SetInputData(MakeFloatVolume(10, 4, 5, [](int, int, int) { return 3.5f; }));
    EXPECT_EQ(MaxAbs(out.GetImageOutput()), 0.0);
}

TEST_F(PreProcessScanOutTest, DepthLimitKeepsNPlusOneSamplesAsFarAsTheInputReaches) {
    struct {
        const char* behaviour;
        int limit;
        int samples;
    } cases[] = {{"a short limit keeps n + 1 samples", 9, 10},
                 {"a long limit keeps the whole depth", 500, 30}};
    for (const auto& c : cases) {
        PreProcessScan::Out out(false);
        out.SetInputData(MakeFloatVolume(30, 4, 5, [](int s, int, int) { return float(s); }));
        out.GetImageOutput();
        out.SetDepthLimit(c.limit);
        int dims[3];
        out.GetImageOutput()->GetDimensions(dims);
        EXPECT_EQ(dims[0], c.samples) << c.behaviour;
    }
}

TEST_F(PreProcessScanOutTest, DepthLimitBeforeDataChangesNothing) {
    PreProcessScan::Out out(false);
    out.SetDepthLimit(3);
    out.SetInputData(MakeFloatVolume(30, 4, 5, [](int s, int, int) { return float(s); }));
    int dims[3];
    out.GetImageOutput()->GetDimensions(dims);
    EXPECT_EQ(dims[0], 30);
}

// A window of one sample passes the chain's result on instead of copying
// it; a wider window gets the sum-up's own values, as the stage alone makes
// them.
TEST_F(PreProcessScanOutTest, ASumUpOfOneSamplePassesItsInputOn) {
    const auto volume = MakeFloatVolume(100, 40, 10, [](int s, int t, int b) {
        return 100.0f * std::sin(0.3f * float(s) + float(t)) + float(b);
    });
    PreProcessScan::SummedOut out(false);
    out.SetInputData(volume);
    auto* sumUp = VerticalSumUpFilter::SafeDownCast(out.GetSumUpStage());
    ASSERT_NE(sumUp, nullptr);
    vtkNew<VerticalSumUpFilter> alone;
    alone->SetInputData(volume);
    const struct {
        const char* behaviour;
        int thickness;
        bool passed;
    } cases[] = {
        {"one sample passes the input on", 1, true},
        {"five samples sum up", 5, false},
        {"one sample again passes the input on", 1, true},
        {"no thickness counts as one sample", 0, true},
    };
    for (const auto& c : cases) {
        sumUp->GetParams().Thickness.Set(c.thickness);
        alone->GetParams().Thickness.Set(c.thickness);
        ASSERT_NE(out.GetImageOutput(), nullptr) << c.behaviour;
        auto* summed = vtkImageData::SafeDownCast(sumUp->GetOutputDataObject(0));
        EXPECT_EQ(summed->GetPointData()->GetScalars() == volume->GetPointData()->GetScalars(), c.passed)
            << c.behaviour;
        alone->Update();
        ASSERT_EQ(summed->GetNumberOfPoints(), alone->GetOutput()->GetNumberOfPoints()) << c.behaviour;
        EXPECT_EQ(std::memcmp(summed->GetScalarPointer(), alone->GetOutput()->GetScalarPointer(),
                              sizeof(float) * static_cast<std::size_t>(summed->GetNumberOfPoints())),
                  0)
            << c.behaviour;
    }
}
