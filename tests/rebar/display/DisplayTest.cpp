/*
 * Runs the display documents over fake processing partners and checks single pixels, the zoom
 * state and when a kept picture is drawn again. A typical test builds a DisplaySetup, fills the
 * fake with levels, thumbnail bytes or covers, and then calls Connected to attach the display or
 * Drawn to connect and fetch the picture in one go. Connecting resets the zoom, so zoom steps have
 * to come after it. The expected pixels follow from the fake's fixed length of 1000 and the
 * picture side of 198.
 */
#include "rebar/display/GreyBitmap.h"
#include "rebar/display/RZDDWinImageScanGeneric.h"
#include "rebar/display/RZDDWinPreview.h"
#include "rebar/display/RZDDWinQuickScanGeneric.h"
#include "rebar/kernel/IStatusHolder.h"
#include "tests/rebar/display/DisplayFakes.h"
#include "tests/rebar/kernel/FakeKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The display documents: the bitmap layout, the quick-scan zoom, the
// picture's lifetime and the kernel events of a start. The pixel rules are
// checked through ImageMagick by check_display.py.
namespace {

using namespace DisplayTest;
using Quick = DisplaySetup<MIREL::RZDDWinQuickScanGeneric, FakeQuickProcessing>;
// A level v of 0 to 15 appears as grey v x 16 + 15, so level 0 gives 15 and level 15 gives 255. A
// pixel of 0 is therefore no drawn level: it marks a picture that was never filled.
constexpr int kBlack = 15; // level 0
constexpr int kWhite = 255;

TEST(GreyBitmap, RowsArePaddedToFourBytesAndStoredBottomUp) {
    // The stride is the width rounded up to a multiple of 4: 198 gives 200, 33 gives 36, and 4
    // stays 4. With rows stored bottom-up, the top row of the 198 picture starts at byte 197 x 200
    // = 39400 and the last row at byte 0.
    for (const auto& [side, stride] : {std::pair{198, 200}, std::pair{33, 36}, std::pair{4, 4}}) {
        MIREL::GreyBitmap bitmap(side, side);
        EXPECT_EQ(bitmap.GetStride(), stride) << side;
        EXPECT_EQ(bitmap.TopRow(0), bitmap.GetBits() + static_cast<std::size_t>(side - 1) * stride);
        EXPECT_EQ(bitmap.TopRow(side - 1), bitmap.GetBits());
    }
    // A side of zero is refused with an exception instead of giving an empty bitmap.
    EXPECT_THROW(MIREL::GreyBitmap(0, 5), std::invalid_argument);
}

// Because index and grey are equal, the pixel values compared in the other tests are the greys
// shown.
TEST(GreyBitmap, PaletteEntryIsItsOwnGrey) {
    const auto& palette = MIREL::GreyPalette();
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(palette[i].red, i);
        EXPECT_EQ(palette[i].green, i);
        EXPECT_EQ(palette[i].blue, i);
        EXPECT_EQ(palette[i].reserved, 0);
    }
}

// Zoom steps: 'z' SetZoom, 'l' SetZoomLevel, 'p' SetZoomPosition.
struct ZoomCase {
    const char* name;
    bool reversed;
    std::vector<std::pair<char, int>> steps;
    bool zoomed;
    int level;
    int position;
    int count;
};

// Level L has 4 x 2^L positions and the window spans four of them, so the last usable position is
// the count less 4: 4 at level 1, 12 at level 2. Changing the level keeps the left edge, so 3
// becomes 6 going in and 7 becomes 3 going out. On a reversed scan the right edge stays: 4 + 4 = 8
// of 8 becomes 16 of 16, which is position 12.
TEST(QuickScanZoom, LevelsAndPositions) {
    // A position within the count but past the last window is moved back, as 5 becomes 4; 9 or -1
    // is ignored and the old position stays. Switching on starts at level 1. Level 0 switches off,
    // and while off the state reads level 0, position 0, count 1.
    const ZoomCase cases[] = {
        {"level 1 position 3 in gives 6", false, {{'z', 1}, {'p', 3}, {'l', 2}}, true, 2, 6, 16},
        {"level 2 position 7 out gives 3", false, {{'z', 1}, {'l', 2}, {'p', 7}, {'l', 1}}, true, 1, 3, 8},
        {"position 5 of 8 gives 4", false, {{'z', 1}, {'p', 5}}, true, 1, 4, 8},
        {"position 9 of 8 is ignored", false, {{'z', 1}, {'p', 2}, {'p', 9}}, true, 1, 2, 8},
        {"negative position is ignored", false, {{'z', 1}, {'p', 2}, {'p', -1}}, true, 1, 2, 8},
        {"level 5 at 4 changes nothing", false, {{'z', 1}, {'l', 4}, {'p', 5}, {'l', 5}}, true, 4, 5, 64},
        {"level 0 switches off", false, {{'z', 1}, {'l', 2}, {'p', 3}, {'l', 0}}, false, 0, 0, 1},
        {"a level while off changes nothing", false, {{'l', 2}}, false, 0, 0, 1},
        {"level 4 keeps the window inside", false, {{'z', 1}, {'p', 4}, {'l', 4}}, true, 4, 32, 64},
        {"reversed starts at the last window", true, {{'z', 1}}, true, 1, 4, 8},
        {"reversed in keeps the right edge", true, {{'z', 1}, {'l', 2}}, true, 2, 12, 16},
        {"reversed out keeps the right edge", true, {{'z', 1}, {'l', 2}, {'l', 1}}, true, 1, 4, 8},
        {"reversed out near the start gives 0",
         true,
         {{'z', 1}, {'p', 0}, {'l', 3}, {'l', 1}},
         true,
         1,
         0,
         8},
    };
    for (const ZoomCase& c : cases) {
        // A new setup for each case, since level and position carry over from step to step.
        Quick setup;
        setup.processing->reversed = c.reversed;
        MIREL::RZDDWinQuickScanGeneric& display = setup.Connected();
        for (const auto& [op, value] : c.steps) {
            if (op == 'z') {
                display.SetZoom(value != 0);
            } else if (op == 'l') {
                display.SetZoomLevel(static_cast<std::uint8_t>(value));
            } else {
                display.SetZoomPosition(value);
            }
        }
        EXPECT_EQ(display.IsZoomed(), c.zoomed) << c.name;
        EXPECT_EQ(display.GetZoomLevel(), c.level) << c.name;
        EXPECT_EQ(display.GetZoomPosition(), c.position) << c.name;
        EXPECT_EQ(display.GetZoomPositionCount(), c.count) << c.name;
    }
}

TEST(QuickScanZoom, WindowInLengthUnits) {
    for (const bool reversed : {false, true}) {
        Quick setup;
        setup.processing->reversed = reversed;
        MIREL::RZDDWinQuickScanGeneric& display = setup.Connected();
        EXPECT_EQ(display.GetZoomStart(), reversed ? 1000 : 0);
        EXPECT_EQ(display.GetZoomEnd(), reversed ? 0 : 1000);
        display.SetZoom(true);
        display.SetZoomPosition(2);
        // Position 2 of 8 on a length of 1000 starts at 250, and the level 1 window is half the
        // length, so it ends at 750. Reversed, both are measured from the other end: 1000 - 250 =
        // 750 and 1000 - 750 = 250.
        EXPECT_EQ(display.GetZoomStart(), reversed ? 750 : 250);
        EXPECT_EQ(display.GetZoomEnd(), reversed ? 250 : 750);
        EXPECT_FALSE(display.IsAtStart());
        // Position 4 puts the window at 500 to 1000, touching the end of the scan.
        display.SetZoomPosition(4);
        EXPECT_TRUE(display.IsAtEnd());
    }
    // A display built without a kernel has no length to ask for and reports an empty window.
    MIREL::RZDDWinQuickScanGeneric alone;
    EXPECT_EQ(alone.GetZoomStart(), 0);
    EXPECT_EQ(alone.GetZoomEnd(), 0);
}

TEST(QuickScanZoom, ModeChangeClearsTheFreeWindowAndSwitchesOff) {
    Quick setup;
    MIREL::RZDDWinQuickScanGeneric& display = setup.Connected();
    display.SetZoom(true);
    display.SetZoomMode(1);
    EXPECT_FALSE(display.IsZoomed());
    // The mode change switched the zoom off, so it must be switched on again before the free
    // window counts.
    display.SetZoom(true);
    display.SetFreeZoomStart(-20.0f);
    display.SetFreeZoomWidth(300.5f);
    // The start is held at 0, but the end comes from the unclamped start: -20 + 300.5 = 280.5, cut
    // to 280. Clamping first would give 300.
    EXPECT_EQ(display.GetZoomStart(), 0);
    EXPECT_EQ(display.GetZoomEnd(), 280);
    EXPECT_TRUE(display.IsAtStart());
    display.SetZoomMode(2);
    // The mode change itself clears the stored values, so the earlier window cannot return when a
    // free zoom is next used.
    EXPECT_EQ(display.GetFreeZoomStart(), 0.0f);
    EXPECT_EQ(display.GetFreeZoomWidth(), 0.0f);
}

TEST(QuickScanDisplay, DrawingKeepsTheZoomAndConnectingDropsIt) {
    Quick setup;
    MIREL::RZDDWinQuickScanGeneric& display = setup.Connected();
    display.SetZoom(true);
    display.SetZoomLevel(2);
    ASSERT_TRUE(display.Draw());
    EXPECT_EQ(display.GetZoomLevel(), 2);
    display.FreeBitmap(false);
    EXPECT_TRUE(display.IsZoomed());
    // Freeing the picture only forces a new drawing; a new connection means another document, so
    // the zoom starts over.
    display.Connect();
    EXPECT_FALSE(display.IsZoomed());
}

TEST(QuickScanDisplay, BarMarksAreDottedAndSamplesBeyondTheLimitAreNotDrawn) {
    Quick setup;
    setup.processing->SetSamples(30000);
    setup.processing->covers[10000] = 25; // column 10000 x 197 / 20000 = 98
    setup.processing->covers[25000] = 10; // past the 20000 samples drawn
    setup.processing->bars = {5000};      // column 49
    const MIREL::GreyBitmap* picture = setup.Drawn();
    ASSERT_TRUE(picture);
    // A cover c leaves rows up to 2c white and starts at row 2c + 1: cover 25 starts at row 51.
    // The fake's default of 100 would start at row 201, below the 198 rows.
    EXPECT_EQ(picture->GetPixel(98, 50), kWhite);
    EXPECT_EQ(picture->GetPixel(98, 51), kBlack);
    EXPECT_EQ(picture->GetPixel(49, 0), kWhite);
    // The mark of a bar position alternates with the background, white in row 0 and level 7 in row
    // 1.
    EXPECT_EQ(picture->GetPixel(49, 1), 7 * 16 + 15);
    for (int x = 0; x < 198; ++x) {
        // Columns 98 and 49 hold marks of their own. Anything sample 25000 left in the bottom row
        // of another column fails here.
        if (x != 98 && x != 49) {
            EXPECT_EQ(picture->GetPixel(x, 197), kWhite) << x;
        }
    }
}

TEST(QuickScanDisplay, AnalysedCoverIsGreyOrHiddenByTheDisplayOption) {
    for (const std::uint8_t option : {1, 0}) {
        Quick setup;
        // With 197 samples, sample i falls in column i x 197 / 197 = i, so sample 10 is column 10.
        setup.processing->SetSamples(197);
        setup.processing->covers[10] = 20;
        setup.AddAnalysedLine({{500.0f, 40.0f}});
        // Must be set before Drawn, which makes the picture that is checked.
        setup.kernel.GetStatusHolder()->SetDisplayOption(option);
        const MIREL::GreyBitmap* picture = setup.Drawn();
        ASSERT_TRUE(picture);
        // Cover 20 starts at row 41. Once a scan is analysed, the measured trace gives way to the
        // bars: grey with option 1, absent with option 0, while the bar below is black in both
        // cases.
        EXPECT_EQ(picture->GetPixel(10, 41), option ? 10 * 16 + 15 : kWhite) << int(option);
        // The bar at 500 of 1000 mm: column trunc(500 x 197 / 1000) = 98.
        EXPECT_EQ(picture->GetPixel(98, 80), kWhite);
        EXPECT_EQ(picture->GetPixel(98, 81), kBlack);
    }
}

TEST(QuickScanDisplay, DrawingAnUnanalysedDocumentLeavesItUnchanged) {
    Quick setup;
    setup.processing->SetSamples(197);
    MIREL::RZXAQuickScan* adapter = setup.AddQuickDocument();
    // Building the document may mark it modified; clearing that makes the last check speak for the
    // drawing alone.
    setup.kernel.GetDataHolder()->ClearModified();
    ASSERT_TRUE(setup.Drawn());
    // Looking for results while drawing must not create a result record as a side effect.
    EXPECT_FALSE(adapter->HasResults());
    EXPECT_FALSE(setup.kernel.GetDataHolder()->IsModified());
}

TEST(QuickScanDisplay, ZoomedBarIsAsWideAsTheDiameter) {
    Quick setup;
    setup.processing->SetSamples(400);
    setup.AddAnalysedLine({{125.0f, 30.0f}});
    MIREL::RZDDWinQuickScanGeneric& display = setup.Connected();
    display.SetZoom(true); // window 0 to 500 mm at 2 x 197 / 1000 pixels per mm
    ASSERT_TRUE(display.Draw());
    // Drawn would connect again and drop the zoom, so the picture is fetched directly.
    const auto* picture = MIREL::GreyBitmap::FromHandle(display.GetBitmap());
    ASSERT_TRUE(picture);
    auto* adapter = dynamic_cast<MIREL::RZXAQuickScan*>(setup.kernel.GetAdapter());
    // The width is the diameter in window pixels, at most 98. A diameter of 12, for example, gives
    // 12 x 198 / 500 = 4.752, so left is 1 and right is 2: with x = 49 the bar covers columns 48
    // to 51. Below two pixels it is a single column.
    const double width = std::min(adapter->GetDetectedDiameterValue() * 198.0 / 500.0, 98.0);
    const int x = static_cast<int>(125.0 * 2 * 197 / 1000);
    const int left = width >= 2 ? static_cast<int>(width / 2) - 1 : 0;
    const int right = width >= 2 ? static_cast<int>(width - left) - 1 : 0;
    // One column more on each side is tested and must be white, so a bar that is too wide fails as
    // well as one too narrow.
    for (int column = x - left - 1; column <= x + right + 1; ++column) {
        const bool bar = column >= x - left && column <= x + right;
        EXPECT_EQ(picture->GetPixel(column, 61), bar ? kBlack : kWhite) << column;
        EXPECT_EQ(picture->GetPixel(column, 60), kWhite) << column;
    }
}

TEST(DisplayDocuments, NamesAndSizes) {
    DisplaySetup<MIREL::RZDDWinImageScanGeneric, FakeImageProcessing> image;
    DisplaySetup<MIREL::RZDDWinImageScanPreview, FakeImagePreview> preview;
    DisplaySetup<MIREL::RZDDWinQuickScanPreview, FakeQuickPreview> quickPreview;
    Quick quick;
    EXPECT_STREQ(image.display->GetName(), "DocumentDisplay.ImageScan.Generic.Win");
    EXPECT_STREQ(preview.display->GetName(), "DocumentDisplay.ImageScan.Preview.Win");
    EXPECT_STREQ(quickPreview.display->GetName(), "DocumentDisplay.QuickScan.Preview.Win");
    EXPECT_STREQ(quick.display->GetName(), "DocumentDisplay.QuickScan.Generic.Win");
    EXPECT_EQ(image.Drawn()->GetWidth(), 198);
    EXPECT_EQ(quick.Drawn()->GetHeight(), 198);
    EXPECT_EQ(preview.Drawn()->GetWidth(), 33);
    EXPECT_EQ(quickPreview.Drawn()->GetHeight(), 33);
}

TEST(DisplayDocuments, PreviewWithoutDataOrOfAnotherSizeIsBlankButDrawn) {
    DisplaySetup<MIREL::RZDDWinImageScanPreview, FakeImagePreview> preview;
    // Two 4-bit pixels share a byte, so a row of 33 takes 17 bytes. These bytes would draw white,
    // so the pixel of 0 shows that nothing was copied once the width is wrong.
    preview.processing->data.assign(33 * 17, 0xFF);
    preview.processing->width = 32;
    const MIREL::GreyBitmap* picture = preview.Drawn();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetPixel(0, 0), 0);
    // With no bytes the fake returns a null thumbnail; drawing must still succeed.
    preview.processing->data.clear();
    EXPECT_TRUE(preview.display->Draw());
}

TEST(DisplayDocuments, ImageWithoutPartnerFailsButKeepsAnUnfilledPicture) {
    MIREL::RZDDWinImageScanGeneric display;
    EXPECT_EQ(display.GetBitmap(), nullptr);
    // The picture made for the failed drawing is handed out afterwards.
    const auto* kept = MIREL::GreyBitmap::FromHandle(display.GetBitmap());
    ASSERT_TRUE(kept);
    // 0 and not kBlack: the picture was allocated but never filled.
    EXPECT_EQ(kept->GetPixel(0, 0), 0);
}

// The picture is drawn again only after a change that frees it: the
// partner's levels change in between, so a redrawn picture shows them.
TEST(DisplayDocuments, SurfaceChangesFreeThePictureAsDesigned) {
    // Only the two addresses matter, as distinct surface values.
    int a = 0;
    int b = 0;
    struct Case {
        const char* name;
        bool preview;
        void* first;
        void* second;
        // The full display frees its picture only when one surface replaces another; the preview
        // frees it on any change, to or from null included.
        bool freed;
    } cases[] = {
        {"full: first surface", false, nullptr, &a, false},
        {"full: another surface", false, &a, &b, true},
        {"full: surface removed", false, &a, nullptr, false},
        {"full: same surface", false, &a, &a, false},
        {"preview: first surface", true, nullptr, &a, true},
        {"preview: surface removed", true, &a, nullptr, true},
        {"preview: same surface", true, &a, &a, false},
    };
    for (const Case& c : cases) {
        auto level = [&c](const MIREL::GreyBitmap* picture) {
            // -1 is no possible grey, so losing the picture altogether also counts as a change.
            return picture ? picture->GetPixel(0, 0) : -1;
        };
        int before = 0;
        int after = 0;
        if (c.preview) {
            DisplaySetup<MIREL::RZDDWinImageScanPreview, FakeImagePreview> setup;
            setup.processing->data.assign(33 * 17, 0x11);
            setup.display->SetDC(c.first);
            before = level(setup.Drawn());
            setup.processing->data.assign(33 * 17, 0x22);
            setup.display->SetDC(c.second);
            // GetBitmap is asked without connecting again, so SetDC is the only display call
            // between the two requests.
            after = level(MIREL::GreyBitmap::FromHandle(setup.display->GetBitmap()));
        } else {
            DisplaySetup<MIREL::RZDDWinImageScanGeneric, FakeImageProcessing> setup;
            setup.processing->levels.assign(198 * 198, 1);
            setup.display->SetDC(c.first);
            before = level(setup.Drawn());
            setup.processing->levels.assign(198 * 198, 2);
            setup.display->SetDC(c.second);
            after = level(MIREL::GreyBitmap::FromHandle(setup.display->GetBitmap()));
        }
        EXPECT_EQ(after != before, c.freed) << c.name;
    }
}

TEST(DisplayDocuments, StartPostsTheDesignedEvent) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<MIREL::ARZDDWinDisplay>(MIREL::AKernel*)> make;
        // Without a partner the quick preview still reports done, while the other three report
        // failed.
        std::int32_t event;
    } cases[] = {
        {"full display of a kernel without document",
         [](MIREL::AKernel* k) { return std::make_unique<MIREL::RZDDWinImageScanGeneric>(k); },
         MIREL::EV_Failed},
        {"quick display of a kernel without document",
         [](MIREL::AKernel* k) { return std::make_unique<MIREL::RZDDWinQuickScanGeneric>(k); },
         MIREL::EV_Failed},
        {"image preview without partner",
         [](MIREL::AKernel* k) { return std::make_unique<MIREL::RZDDWinImageScanPreview>(k); },
         MIREL::EV_Failed},
        {"quick preview without partner",
         [](MIREL::AKernel* k) { return std::make_unique<MIREL::RZDDWinQuickScanPreview>(k); },
         MIREL::EV_Done},
    };
    for (const Case& c : cases) {
        KernelTest::FakeKernel kernel;
        // The display is a temporary, destroyed at the end of this statement, so the events are
        // read after it is gone.
        c.make(&kernel)->Start();
        // The whole list is compared, so a second event fails as well as a wrong one.
        EXPECT_EQ(kernel.events, std::vector<std::int32_t>{c.event}) << c.name;
    }
}

} // namespace
