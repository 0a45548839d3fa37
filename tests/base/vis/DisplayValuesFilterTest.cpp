/*
 * Checks that PreProcessScan::Out turns a float volume into the same unsigned short image as a
 * reference pipeline wired from VTK filters and NormalizationCscanFilter. A table of fills, sizes
 * and depth limits runs through both in the X and the Y direction, and extent, spacing, origin and
 * values have to agree exactly. Two further tests do without the reference: one checks single
 * voxels of a volume that holds a NaN, the other the value range before and after a configuration
 * is read from TPX::AlgoBase::jsonConfig.
 */
#include "VisTestSupport.h"
#include "base/vis/ChainStages.h"
#include "base/vis/PreProcessScanOut.h"

#include <vtkImageCast.h>
#include <vtkImageChangeInformation.h>
#include <vtkImageClip.h>
#include <vtkImageReslice.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using Fill = std::function<float(int, int, int)>;

// The display output as separate VTK stages: copy of the kept depth range,
// C-scan normalization to float, cast, and for the Y direction the exchange
// of y and z by a reslice.
class SeparateStages {
public:
    // Only wires the stages; nothing is computed before Output() updates the last one. The clip
    // comes first, so the scaling sees the kept samples alone and a peak below the depth limit
    // cannot stretch the range.
    SeparateStages(vtkImageData* volume, int depthLimit, bool yDirection) {
        clip_->SetInputData(volume);
        clip_->ClipDataOn();
        if (depthLimit >= 0) {
            int extent[6];
            volume->GetExtent(extent);
            // The limit is a distance from the first sample, so both ends are kept: 20 leaves 21
            // samples and 0 leaves one. The minimum holds a limit of 500 on 64 samples to the
            // volume's own end.
            extent[1] = std::min(extent[0] + depthLimit, extent[1]);
            clip_->SetOutputWholeExtent(extent);
        }
        scaling_->GetParams().Min.Set(0.0f);
        scaling_->GetParams().Max.Set(65535.0f);
        scaling_->SetInputConnection(clip_->GetOutputPort());
        cast_->SetOutputScalarTypeToUnsignedShort();
        cast_->SetInputConnection(scaling_->GetOutputPort());
        vtkAlgorithm* last = cast_;
        if (yDirection) {
            // The output's y axis runs along the input's z and its z along y, so 64x12x7 becomes
            // 64x7x12.
            reslice_->SetResliceAxesDirectionCosines(1, 0, 0, 0, 0, 1, 0, 1, 0);
            reslice_->SetInputConnection(cast_->GetOutputPort());
            last = reslice_;
        }
        // With nothing set on it this stage changes nothing; it gives Output() one fixed end to
        // update, with or without the reslice.
        changer_->SetInputConnection(last->GetOutputPort());
    }
    // The image belongs to the last stage, so it must not be used after this object is gone.
    vtkImageData* Output() {
        changer_->Update();
        return changer_->GetOutput();
    }

private:
    vtkNew<vtkImageClip> clip_;
    vtkNew<NormalizationCscanFilter> scaling_;
    vtkNew<vtkImageCast> cast_;
    vtkNew<vtkImageReslice> reslice_;
    vtkNew<vtkImageChangeInformation> changer_;
};

// A volume whose spacing and origin tell its axes apart.
vtkSmartPointer<vtkImageData> Volume(int samples, int traces, int bscans, const Fill& fill) {
    auto volume = MakeFloatVolume(samples, traces, bscans, fill);
    volume->SetSpacing(0.25, 2.0, 3.5);
    volume->SetOrigin(1.5, -4.0, 8.0);
    return volume;
}

// Stays within about -1124 and 891 for the sizes used here, which lets a case plant its own
// extremes outside that range.
float Ordinary(int s, int t, int b) {
    return 1000.0f * std::sin(0.37f * float(s) + 1.3f * float(t)) + 0.731f * float(b) - 123.4f;
}

// Type and point count are asserted because the byte comparison reads both buffers as that many
// unsigned shorts. A failed assertion leaves only this helper, and the caller goes on with its
// next case.
void ExpectSameImage(vtkImageData* expected, vtkImageData* got, const char* behaviour) {
    int expectedExtent[6];
    int gotExtent[6];
    expected->GetExtent(expectedExtent);
    got->GetExtent(gotExtent);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gotExtent[i], expectedExtent[i]) << behaviour << ", extent " << i;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got->GetSpacing()[i], expected->GetSpacing()[i]) << behaviour << ", spacing " << i;
        EXPECT_EQ(got->GetOrigin()[i], expected->GetOrigin()[i]) << behaviour << ", origin " << i;
    }
    ASSERT_EQ(got->GetScalarType(), VTK_UNSIGNED_SHORT) << behaviour;
    ASSERT_EQ(got->GetNumberOfPoints(), expected->GetNumberOfPoints()) << behaviour;
    EXPECT_EQ(std::memcmp(got->GetScalarPointer(), expected->GetScalarPointer(),
                          sizeof(unsigned short) * static_cast<std::size_t>(got->GetNumberOfPoints())),
              0)
        << behaviour << ": values differ";
}

} // namespace

using DisplayValuesFilterTest = VisTest;

TEST_F(DisplayValuesFilterTest, OnePassGivesTheValuesOfTheSeparateStages) {
    const float huge = std::numeric_limits<float>::max();
    struct {
        const char* behaviour;
        int dims[3];
        Fill fill;
        int depthLimit; // -1: none
    } cases[] = {
        {"an ordinary volume", {64, 12, 7}, Ordinary, -1},
        {"a volume of several parallel pieces", {512, 48, 20}, Ordinary, -1},
        {"a constant volume", {30, 5, 4}, [](int, int, int) { return 3.25f; }, -1},
        {"a depth limit shorter than the volume", {64, 12, 7}, Ordinary, 20},
        {"a shorter depth limit over several pieces", {512, 48, 20}, Ordinary, 300},
        {"a depth limit of one sample", {64, 12, 7}, Ordinary, 0},
        {"a depth limit longer than the volume", {64, 12, 7}, Ordinary, 500},
        {"negative values only",
         {40, 9, 6},
         [](int s, int t, int b) { return -5000.0f + Ordinary(s, t, b); },
         -1},
        {"the range's ends at the first and last kept voxel",
         {40, 9, 6},
         [](int s, int t, int b) {
             // With a limit of 20, sample 20 of trace 8 in B-scan 5 is the last voxel kept. A
             // range search that stopped one short would miss the 2000.
             return s == 0 && t == 0 && b == 0    ? -2000.0f
                    : s == 20 && t == 8 && b == 5 ? 2000.0f
                                                  : Ordinary(s, t, b);
         },
         20},
        {"the largest finite values at both ends",
         {40, 9, 6},
         [huge](int s, int t, int b) {
             // The difference of these two ends overflows a float to infinity, so the width of the
             // range cannot be held in one.
             return s == 0 && t == 0 && b == 0 ? -huge : s == 39 && t == 8 ? huge : 0.5f;
         },
         -1},
        {"the smallest normal step above zero",
         {40, 9, 6},
         [](int s, int t, int) { return float((s + t) % 3) * FLT_MIN; },
         -1},
    };
    for (const auto& c : cases) {
        for (const bool yDirection : {false, true}) {
            const std::string behaviour = std::string(c.behaviour) + (yDirection ? ", Y" : ", X");
            auto volume = Volume(c.dims[0], c.dims[1], c.dims[2], c.fill);
            SeparateStages separate(volume, c.depthLimit, yDirection);
            PreProcessScan::Out out(yDirection);
            out.SetInputData(volume);
            // Without a limit the setter is not called at all, which tests the output as
            // constructed.
            if (c.depthLimit >= 0)
                out.SetDepthLimit(c.depthLimit);
            ExpectSameImage(separate.Output(), out.GetImageOutput(), behaviour.c_str());
        }
    }
}

TEST_F(DisplayValuesFilterTest, ANaNAfterTheFirstValueLeavesTheRangeToTheOthers) {
    // The second trace starts with NaN and holds the largest value.
    auto volume = Volume(16, 3, 2, [](int s, int t, int b) {
        // Comparisons with NaN are false, so a search that starts a trace from its first value
        // would keep the NaN and miss the 100.
        return t == 1 && b == 0 ? (s == 0   ? std::numeric_limits<float>::quiet_NaN()
                                   : s == 5 ? 100.0f
                                            : 1.0f)
                                : float(s % 4);
    });
    PreProcessScan::Out out(false);
    out.SetInputData(volume);
    vtkImageData* image = out.GetImageOutput();
    EXPECT_EQ(image->GetScalarComponentAsDouble(5, 1, 0, 0), 65535.0);
    EXPECT_EQ(image->GetScalarComponentAsDouble(0, 0, 0, 0), 0.0);
    // The range is 0 to 100, so 3 becomes 1966.05 and is cut to 1966. Had the 100 been missed, 3
    // would be the largest value and show as 65535.
    EXPECT_EQ(image->GetScalarComponentAsDouble(3, 0, 0, 0), std::floor(3 * 65535.0 / 100.0));
}

TEST_F(DisplayValuesFilterTest, TheConfigurationSetsTheDisplayRange) {
    PreProcessScan::Out out(false);
    out.SetInputData(Volume(64, 12, 7, Ordinary));
    double range[2];
    out.GetImageOutput()->GetScalarRange(range);
    EXPECT_EQ(range[1], 65535.0);
    const std::string saved = TPX::AlgoBase::jsonConfig;
    TPX::AlgoBase::jsonConfig = R"({"NormalizationCscan": {"Max": 1000.0}})";
    out.ReadConfig();
    // The string is static, so it is put back before the checks and other tests find it as it was.
    TPX::AlgoBase::jsonConfig = saved;
    out.GetImageOutput()->GetScalarRange(range);
    // The configuration names only Max, so the lower end stays at 0.
    EXPECT_EQ(range[0], 0.0);
    EXPECT_EQ(range[1], 1000.0);
}
