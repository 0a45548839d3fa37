// Scans at the readers' A-scan caps with 512 samples, as the device writes
// them, opened and processed in the model: also run under AddressSanitizer,
// where memory and time must stay bounded.

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "tests/base/model/GeneratedScans.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModelFullSize, ScansAtTheCapsOpenAndProcess) {
    // Aligning adds 14 A-scans; image scans are then padded to and cut at
    // floor(840 / 4.75) = 176 (4x4) or floor(1440 / 4.75) = 303 (8x8).
    const struct {
        const char* options;
        std::size_t aScans;
        bool image;
    } cases[] = {
        {"--kind quick --ascans 2040", 2054, false},
        {"--kind 4x4 --ascans 160", 176, true},
        {"--kind 8x8 --ascans 280", 303, true},
    };
    Model model;
    model.SetRenderingEnabled(false, false);
    for (const auto& c : cases) {
        const std::string path =
            ModelTest::GeneratedScans::Get(std::string(c.options) + " --samples 512 --sample-distance 4.75");
        model.OpenScan(path, true);
        ASSERT_TRUE(model.HasScanData()) << c.options;
        const auto scan = model.GetCurrentScan();
        EXPECT_EQ(scan->xSweeps.GetAScanCount(), c.aScans) << c.options;
        EXPECT_EQ(scan->ySweeps.GetAScanCount(), c.image ? c.aScans : 0u) << c.options;
        // Both chains run to their last stage on the whole volumes.
        model.GetScanObjectsX()->Update();
        EXPECT_TRUE(model.GetScanObjectsX()->HasData()) << c.options;
        if (c.image) {
            model.GetScanObjectsY()->Update();
            EXPECT_TRUE(model.GetScanObjectsY()->HasData()) << c.options;
        }
    }
}

// The 2D view is framed to its layout's height: a marker and its label take
// the same share of that height, and so of the screen, on a long quick scan
// as on an 8 x 8 image scan.
TEST(ModelFullSize, QuickScanMarkersTakeTheShareOfTheViewThatImageScanMarkersTake) {
    const char* const scans[] = {"--kind 8x8 --ascans 280", "--kind quick --ascans 2040"};
    Model model;
    model.SetRenderingEnabled(false, false);
    double labelShare[2] = {};
    for (int i = 0; i < 2; ++i) {
        model.OpenScan(ModelTest::GeneratedScans::Get(std::string(scans[i]) + " --samples 512 --markers"),
                       true);
        model.GetScanObjectsX()->Update();
        model.GetScanObjectsY()->Update();
        double frame[6];
        model.Compute2DBounds(frame, false);
        const double height = frame[5] - frame[4];
        ASSERT_GT(height, 0.0) << scans[i];
        ASSERT_FALSE(model.GetDrillholeLabels2D().empty()) << scans[i];
        const auto label = model.GetDrillholeLabels2D().front().GetBounds();
        labelShare[i] = (label[5] - label[4]) / height;
    }
    EXPECT_NEAR(labelShare[1] / labelShare[0], 1.0, 0.05);
}

} // namespace
