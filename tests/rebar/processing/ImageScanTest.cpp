#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/models/RZModImageScan.h"
#include "rebar/processing/RZDPImageScan.h"
#include "rebar/processing/RZDPImageScanClassic.h"
#include "rebar/processing/RZDPPreview.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/PictureRecords.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "tests/rebar/processing/ProcessingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

// The image-scan processing documents: filter, line geometry, thresholds,
// painting, overlay and thumbnail, and the classic kind's differences.
namespace {

using MIREL::RZDPImageScanGeneric;
namespace Layout = VKF::ImageScanLayout;
namespace Classic = VKF::ImageScanClassicLayout;
namespace KB = VKF::KnowledgeMR50;
using VKF::RecordFields::Load;
using VKF::RecordFields::Store;

using Sampler = std::function<std::uint16_t(int line, int channel, int index)>;

// The base depends on the template parameters, so its members are found only through this->.
template <typename Builder, typename Adapter, typename Processing, typename Model>
struct ScanDocument : ProcessingTest::Document<Builder, Adapter, Processing, Model> {
    std::uint8_t* Raw() { return this->adapter->GetRawData(); }
};

struct MR50Scan : ScanDocument<MIREL::RZDirBuilderImagescan, MIREL::RZXAImageScan, MIREL::RZDPImageScan,
                               MIREL::RZModImageScan> {
    // The built-in knowledge base, 1.5 mm a sample and every line full.
    MR50Scan() {
        std::memcpy(Raw() + Layout::kKnowledgeBase, MIREL::BuiltInKnowledgeBase::Default(), KB::kSize);
        Store<float>(Raw(), Layout::kSignalScale, 1.5f);
        for (int line = 0; line < 8; ++line) {
            SetCount(line, 400);
        }
        kernel.ConnectModules();
    }
    // The count is in samples of one channel: 400 are 200 pairs and fill the 198 positions. It may
    // be changed at any time after Fill, which does not look at it.
    void SetCount(int line, std::uint16_t count) {
        Store<std::uint16_t>(Raw(), Layout::kLineLengths + 2 * line, count);
    }
    // Writes 400 samples on every track whatever the line lengths say, so a longer count set by a
    // test does not come with more data.
    void Fill(const Sampler& sample) {
        for (int line = 0; line < 8; ++line)
            for (int c = 0; c < 7; ++c)
                for (int i = 0; i < 400; ++i)
                    Store<std::uint16_t>(Raw(), Layout::SampleOffset(line, c, i), sample(line, c, i));
    }
    float FirstDepth() { return Load<float>(Raw(), Layout::kKnowledgeBase + KB::kDepths); }
    // The depths are consecutive floats of four bytes, so the last of five stands 16 bytes after
    // the first. The count must be at least 1, or the offset would fall before the table.
    float LastDepth() {
        const int count = Raw()[Layout::kKnowledgeBase + KB::kDepthCount];
        return Load<float>(Raw(), Layout::kKnowledgeBase + KB::kDepths + 4 * (count - 1));
    }
    // Copies seven rows of 16 thresholds into one list of 112, row r starting at 16 * r, so that a
    // later run cannot change what a test compares with.
    std::vector<std::uint16_t> Thresholds() {
        std::vector<std::uint16_t> all;
        for (int r = 0; r < 7; ++r) {
            all.insert(all.end(), processing->GetThresholds(r), processing->GetThresholds(r) + 16);
        }
        return all;
    }
    std::uint8_t Pixel(int row, int column) { return processing->GetImage()[row * 198 + column]; }
};

// A bar signal: a bump of the samples around a position on every channel.
std::uint16_t Bump(int index, int centre) {
    // The bump spans 29 samples to either side. At the centre the value is 26000, ten samples away
    // 20000 + 20 * 200 = 24000, and from 30 on the flat 20000.
    const int distance = std::abs(index - centre);
    return static_cast<std::uint16_t>(20000 + (distance < 30 ? (30 - distance) * 200 : 0));
}

bool IsDot(int row, int column) {
    return (row % 4 == 0 && column % 4 == 0) || (row % 4 == 2 && column % 4 == 2);
}

TEST(RZDPImageScanGeneric, KindOperationsReportTheLayer) {
    ProcessingTest::Document<MIREL::RZDirBuilderImagescan, MIREL::RZXAImageScan, RZDPImageScanGeneric,
                             MIREL::RZModImageScan>
        document;
    // Building and connecting the document may have reported something already. The four messages
    // counted below must come from the calls after this line.
    document.ui.errors.clear();
    document.processing->Run();
    EXPECT_EQ(document.processing->GetCrossSection(100, false), 1.0f);
    EXPECT_FALSE(document.processing->ComputeDepthMap());
    const std::uint8_t* map = document.processing->GetDepthMap();
    // The map has one row of 198 positions for each of the 8 * 7 = 56 tracks. The failed call
    // leaves every cell at 255.
    EXPECT_TRUE(std::all_of(map, map + 56 * 198, [](std::uint8_t v) { return v == 255; }));
    EXPECT_EQ(document.processing->MapChannel(0, 2, true), 2);
    ASSERT_EQ(document.ui.errors.size(), 4u);
    EXPECT_EQ(
        document.ui.errors[0],
        "DocumentProcessing.ImageScan.Generic: tried to call a virtual function in RZDPImageScanGeneric!");
}

// Pairs 0-8 hold distinct means 10, 20 ... 90 (given unsorted); the first
// outputs are those of window counts 2, 3, 5, 7 and 9.
TEST(RZDPImageScan, TheFilterWritesAtWindowCountsTwoThreeFiveSevenNine) {
    MIREL::RZDPImageScan scan;
    const std::uint16_t means[9] = {50, 10, 90, 30, 70, 20, 80, 40, 60};
    std::vector<std::uint16_t> samples(400, 0);
    for (int i = 0; i < 200; ++i) {
        // Both samples of a pair get the same value, so the mean of the pair is exactly the number
        // in the table and the expected ranks can be read from it.
        const std::uint16_t mean = i < 9 ? means[i] : 100;
        samples[2 * i] = mean;
        samples[2 * i + 1] = mean;
    }
    std::vector<std::uint16_t> out(200);
    scan.FilterTrack(samples.data(), out.data());
    // Output 0 is the only one from an even count and gives 30. Outputs 1 to 4 each take in two
    // more pairs, so output p covers pairs 0 to 2p and is centred on pair p; a window of four is
    // never written.
    EXPECT_EQ(out[0], (50 + 10) / 2) << "count 2: mean of both";
    EXPECT_EQ(out[1], 50) << "count 3: the middle of 10, 50, 90";
    EXPECT_EQ(out[2], (30 + 50 + 70) / 3) << "count 5: ranks 2-4";
    EXPECT_EQ(out[3], (30 + 50 + 70) / 3) << "count 7: ranks 3-5 of 10 20 30 50 70 80 90";
    EXPECT_EQ(out[4], (30 + 40 + 50 + 60 + 70) / 5) << "count 9: ranks 3-7";
}

TEST(RZDPImageScan, LeadingZeroPairsWriteZerosAndTheWindowRestarts) {
    MIREL::RZDPImageScan scan;
    std::vector<std::uint16_t> samples(400, 700);
    // One zero sample is enough to make the whole pair count as zero, be it the first or the
    // second of the two. Were such a pair, with its mean of 350, kept in the window, output 2
    // would be (350 + 700) / 2 = 525 and not 700.
    samples[0] = 0; // pair 0 has a zero sample
    samples[3] = 0; // so has pair 1
    std::vector<std::uint16_t> out(200);
    scan.FilterTrack(samples.data(), out.data());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 700) << "count 2 after the zeros";
    EXPECT_TRUE(std::all_of(out.begin() + 2, out.end(), [](std::uint16_t v) { return v == 700; }));
}

TEST(RZDPImageScan, AShortLineShowsDotsAcrossItsBandAndIsNeverAligned) {
    MR50Scan scan;
    scan.SetCorner(3); // origin 2 right-aligns every line
    scan.Fill([](int, int, int i) { return Bump(i, 200); });
    // Five samples make two whole pairs, which leave 2 - 2 = 0 positions. The gap then covers all
    // 198 columns and the start stays 0, although this corner would align a line that has data.
    scan.SetCount(0, 5);
    scan.processing->Run();
    const auto geometry = scan.processing->GetLineGeometry(0);
    EXPECT_EQ(geometry.count, 0);
    EXPECT_EQ(geometry.start, 0);
    EXPECT_EQ(geometry.gapLength, 198);
    for (int row = 0; row < 50; ++row)
        for (int column = 0; column < 198; ++column)
            ASSERT_EQ(scan.Pixel(row, column), IsDot(row, column) ? 0 : 15) << row << "," << column;
}

TEST(RZDPImageScan, OriginsRightAlignTheirLines) {
    const struct {
        std::uint16_t corner;
        bool rows, columns;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, false, true}};
    // Each case takes a new document, so no corner or line length carries over from the one
    // before.
    for (const auto& c : cases) {
        MR50Scan scan;
        scan.SetCorner(c.corner);
        for (int line = 0; line < 8; ++line) {
            scan.SetCount(line, 300); // 150 pairs, 148 positions
            const auto geometry = scan.processing->GetLineGeometry(static_cast<std::uint8_t>(line));
            // Corner 2 moves only the row lines, corner 4 only the column lines and corner 3 both.
            // An aligned line starts at 198 - 148 = 50 with its gap in front; the others start at
            // 0 with the gap behind, at 148.
            const bool aligned = line < 4 ? c.rows : c.columns;
            EXPECT_EQ(geometry.count, 148);
            EXPECT_EQ(geometry.start, aligned ? 50 : 0) << "corner " << c.corner << " line " << line;
            EXPECT_EQ(geometry.gapStart, aligned ? 0 : 148);
            EXPECT_EQ(geometry.gapLength, 50);
        }
    }
}

TEST(RZDPImageScan, ACountOf600PaintsNoMoreThanTheImage) {
    MR50Scan scan;
    scan.Fill([](int, int, int i) { return Bump(i, 200); });
    // 600 samples would give 300 - 2 = 298 positions, which are cut to 198. The largest value the
    // 16-bit field can hold, set on a column line, must end the same way.
    scan.SetCount(0, 600);
    scan.SetCount(4, 65535);
    const auto geometry = scan.processing->GetLineGeometry(0);
    EXPECT_EQ(geometry.count, 198);
    EXPECT_EQ(geometry.gapLength, 0);
    EXPECT_EQ(scan.processing->GetLineGeometry(4).count, 198);
    scan.processing->Run();
}

TEST(RZDPImageScan, EqualGradientsPaintOneLevel) {
    MR50Scan scan;
    scan.Fill([](int, int, int) { return 20000; });
    scan.processing->Run();
    // A flat signal has the same gradient everywhere, so the strongest and the weakest differ by
    // nothing. The cross section reports 1 in place of this zero, and every pixel gets the weakest
    // level.
    EXPECT_EQ(scan.processing->GetLevelRange(), 0.0f);
    EXPECT_EQ(scan.processing->GetCrossSection(100, false), 1.0f) << "the range is at least 1";
    const std::uint8_t* image = scan.processing->GetImage();
    EXPECT_TRUE(std::all_of(image, image + 198 * 198, [](std::uint8_t v) { return v == 15; }));
}

TEST(RZDPImageScan, ABarPaintsTheStrongestLevelsAtItsPosition) {
    MR50Scan scan;
    // A rise of the signal at sample 200, position 100 of every line.
    scan.Fill([](int, int, int i) { return Bump(i, 200); });
    scan.processing->Run();
    EXPECT_TRUE(scan.processing->IsFiltered());
    const std::uint8_t* image = scan.processing->GetImage();
    const int lowest = *std::min_element(image, image + 198 * 198);
    EXPECT_EQ(lowest, 0);
    // Along a row line the rise is steepest before the peak; far away the level is the weakest.
    EXPECT_LT(scan.Pixel(25, 90), 15);
    EXPECT_EQ(scan.Pixel(25, 20), 15);
}

TEST(RZDPImageScan, ADepthCutNotBelowTheFirstDepthUsesTheRange) {
    MR50Scan scan;
    scan.Fill([](int, int, int i) { return Bump(i, 200); });
    scan.processing->Run();
    const auto range = scan.Thresholds();
    // A cut exactly at the first depth still counts as not below it, so the thresholds must equal
    // those taken from the level range.
    scan.processing->SetDepthCut(scan.FirstDepth(), true);
    scan.processing->Run();
    EXPECT_EQ(scan.Thresholds(), range);

    scan.processing->SetDepthCut(scan.FirstDepth() + 5.0f, true);
    scan.processing->Run();
    const auto cut = scan.Thresholds();
    EXPECT_NE(cut, range);
    for (int r = 0; r < 7; ++r) {
        // With 16 equal thresholds in a row a pixel passes all of them or none, which is why only
        // the levels 0 and 15 remain in the picture.
        EXPECT_TRUE(std::all_of(cut.begin() + 16 * r, cut.begin() + 16 * r + 16, [&](std::uint16_t t) {
            return t == cut[16 * r];
        })) << "one threshold per row";
    }
    const std::uint8_t* image = scan.processing->GetImage();
    EXPECT_TRUE(std::all_of(image, image + 198 * 198, [](std::uint8_t v) { return v == 0 || v == 15; }));

    // Past the last depth no new thresholds are set and those of the previous run stay in force,
    // so the result depends on the order of the runs here.
    scan.processing->SetDepthCut(scan.LastDepth() + 50.0f, true);
    scan.processing->Run();
    EXPECT_EQ(scan.Thresholds(), cut) << "beyond the last depth the thresholds stay";
}

TEST(RZDPImageScan, ReversedLinesUseTheMirroredChannel) {
    MR50Scan scan;
    scan.Raw()[Layout::kDirections + 2] = 1;
    for (std::uint8_t c = 0; c < 7; ++c) {
        EXPECT_EQ(scan.processing->MapChannel(2, c, true), 6 - c);
        EXPECT_EQ(scan.processing->MapChannel(2, c, false), c);
        EXPECT_EQ(scan.processing->MapChannel(1, c, true), c);
    }
}

TEST(RZDPImageScan, TheOverlayFollowsTheResults) {
    MR50Scan scan;
    VKF::ResultEntry bar;
    // 600 mm correspond to 198 pixels, so 100 mm give 100 * 198 / 600 = 33 and 200 mm give 66. The
    // mark runs from three columns before to two after, and from two rows before to one after.
    bar.x = 100.0f; // column 33
    bar.y = 200.0f; // row 66
    bar.cover = 30.0f;
    bar.direction = 1;
    bar.analysis = 2;
    scan.adapter->GetAreaResultRecord()->AddResult(bar);
    // As a file may hold it: at 600 mm, column and row 198, past the image.
    VKF::ResultEntry edge;
    edge.x = 600.0f;
    edge.y = 600.0f;
    edge.direction = 2;
    // Put straight into the list and not through AddResult, so the entry arrives just as it
    // stands. Its mark would reach column 199 and row 200, and what lies past 197 must be dropped.
    scan.adapter->GetAreaResultRecord()->GetResults().push_back(edge);

    scan.processing->UpdateOverlay(false);
    EXPECT_FALSE(scan.processing->IsOverlayValid()) << "results not complete";
    const std::uint8_t* overlay = scan.processing->GetOverlay();
    EXPECT_TRUE(std::all_of(overlay, overlay + 198 * 99, [](std::uint8_t v) { return v == 0; }));

    scan.processing->UpdateOverlay(true);
    EXPECT_TRUE(scan.processing->IsOverlayValid());
    // A byte holds two columns, the even one in the low nibble, which is the reverse of the
    // thumbnail. Column 33 is the high nibble of byte 16 in its row. Within a nibble, bars along X
    // use the upper two bits and bars along Y the lower two, so 3 becomes 12 for the first.
    const auto cell = [&](int row, int column) {
        const std::uint8_t byte = overlay[row * 99 + column / 2];
        return column % 2 == 0 ? byte & 0x0F : byte >> 4;
    };
    // Along X: columns 30-35, rows 64-67, quality 2 gives 3, shifted by 2.
    for (int row = 62; row < 70; ++row)
        for (int column = 28; column < 38; ++column)
            EXPECT_EQ(cell(row, column), row >= 64 && row <= 67 && column >= 30 && column <= 35 ? 12 : 0)
                << row << "," << column;
    // Along Y, clipped: columns 196-197, rows 195-197, mark 1.
    for (int row = 190; row < 198; ++row)
        for (int column = 190; column < 198; ++column)
            EXPECT_EQ(cell(row, column), row >= 195 && column >= 196 ? 1 : 0) << row << "," << column;

    scan.processing->UpdateOverlay(false);
    EXPECT_FALSE(scan.processing->IsOverlayValid()) << "incomplete results clear the overlay again";
    // The pointer taken before the updates is still used here: the overlay is cleared in place.
    // Cell (65, 31) held 12 before.
    EXPECT_EQ(cell(65, 31), 0);
}

TEST(RZDPImageScan, TheThumbnailIsWrittenOnceAndAnExistingOneIsKept) {
    MR50Scan scan;
    scan.Fill([](int, int, int i) { return Bump(i, 200); });
    scan.processing->Run();
    scan.processing->AfterRun();
    ASSERT_TRUE(scan.adapter->HasThumbnail());
    const std::uint8_t* thumbnail = scan.adapter->GetThumbnailData();
    const std::uint8_t* image = scan.processing->GetImage();
    int sum = 0;
    // A thumbnail pixel is the mean of 6 by 6 image pixels. The left pixel of byte 1 is column 2
    // and so covers image columns 12-17; in row 1 it covers image rows 6-11.
    for (int y = 6; y < 12; ++y)
        for (int x = 12; x < 18; ++x)
            sum += image[y * 198 + x];
    // A row of 33 pixels takes 17 bytes, the last of them half used, so row 1 starts at byte 17
    // and the whole thumbnail has 17 * 33 = 561 bytes.
    EXPECT_EQ(thumbnail[17 + 1] >> 4, sum / 36) << "row 1, byte 1, left pixel";

    MR50Scan kept;
    // The thumbnail has to exist before the run, since AfterRun writes one only where the document
    // has none. The bytes are copied first and must be the same after a run that paints a bar.
    ASSERT_TRUE(kept.adapter->CreateThumbnail());
    kept.kernel.ConnectModules();
    std::vector<std::uint8_t> before(kept.adapter->GetThumbnailData(),
                                     kept.adapter->GetThumbnailData() + 561);
    kept.Fill([](int, int, int i) { return Bump(i, 100); });
    kept.processing->Run();
    kept.processing->AfterRun();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), kept.adapter->GetThumbnailData()));
}

TEST(RZDPImageScan, WithoutRawDataCrossSectionsAreZeroAndTheRunSucceeds) {
    // This processing was never connected to a document, so there is no raw record to read. The
    // run still reports success and leaves the image as it was after construction, all zeros.
    MIREL::RZDPImageScan bare;
    EXPECT_TRUE(bare.RunImage());
    EXPECT_EQ(bare.GetCrossSection(300, true), 1.0f);
    const std::uint16_t* line = bare.GetCrossSectionData();
    EXPECT_TRUE(std::all_of(line, line + 198, [](std::uint16_t v) { return v == 0; }));
    const std::uint8_t* image = bare.GetImage();
    EXPECT_TRUE(std::all_of(image, image + 198 * 198, [](std::uint8_t v) { return v == 0; }))
        << "the image keeps its content";
}

TEST(RZDPImageScan, TheDepthMapFindsDeeperCoversForWeakerSignals) {
    MR50Scan scan;
    scan.Fill([](int, int, int i) { return Bump(i, 200); });
    ASSERT_TRUE(scan.processing->ComputeDepthMap());
    for (int r = 0; r < 7; ++r) {
        const std::uint16_t* table = scan.processing->GetDepthTableRow(r);
        // Sorting by greater lets equal neighbours pass, so the table may have flat parts but must
        // never rise with depth. No entry may fall to 0 either.
        EXPECT_TRUE(std::is_sorted(table, table + 200, std::greater<>())) << "row " << r;
        EXPECT_GE(*std::min_element(table, table + 200), 1);
    }
    const std::uint8_t* map = scan.processing->GetDepthMap();
    // Track 3 (line 0, channel 3): nearer the bar's rise the signal is stronger.
    EXPECT_LT(map[3 * 198 + 90], map[3 * 198 + 20]);
}

struct MT40Scan : ScanDocument<MIREL::RZDirBuilderClassicImagescan, MIREL::RZXAImageScanClassic,
                               MIREL::RZDPImageScanClassic, MIREL::RZModImageScanClassic> {
    // An MT40 base of 3 diameters and 5 depths (10-50 mm), responses
    // falling with depth; calibration 2.0 x 3 / 2 on every channel.
    MT40Scan() {
        namespace KB40 = VKF::KnowledgeMT40;
        Raw()[KB40::kDiameterCount] = 3;
        Raw()[KB40::kDepthCount] = 5;
        for (int k = 0; k < 5; ++k) {
            Store<float>(Raw(), KB40::kDepths + 4 * k, 10.0f + 10.0f * k);
            for (int d = 0; d < 3; ++d) {
                // Responses run from 400 for the first diameter at 10 mm down to 400 / 5 + 20 =
                // 100 for the third at 50 mm. For each diameter they fall steadily, so a response
                // belongs to one depth only.
                Store<float>(Raw(), KB40::CellOffset(d, k, 1), 400.0f / (k + 1) + 10.0f * d);
            }
        }
        Store<float>(Raw(), Classic::kSignalScale, 1.5f);
        Raw()[Classic::kScalingNumerator] = 3;
        Raw()[Classic::kScalingDenominator] = 2;
        for (int c = 0; c < 7; ++c) {
            // Each channel has 16 bytes of parameters, with the calibration float four bytes in.
            // Channel 3 therefore has its own at 4 + 48 = 52.
            Store<float>(Raw(), Classic::kChannelParameters + 4 + 16 * c, 2.0f);
        }
        for (int line = 0; line < 8; ++line) {
            Store<std::uint16_t>(Raw(), Classic::kLineLengths + 2 * line, 400);
            for (int c = 0; c < 7; ++c)
                for (int i = 0; i < 400; ++i)
                    Store<std::uint16_t>(Raw(), Classic::SampleOffset(line, c, i), Bump(i, 200));
        }
        kernel.ConnectModules();
    }
};

TEST(RZDPImageScanClassic, OriginsCountFromOne) {
    const struct {
        std::uint16_t corner;
        bool rows, columns;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, false, true}};
    for (const auto& c : cases) {
        MT40Scan scan;
        scan.SetCorner(c.corner); // origin = corner
        for (std::uint8_t line = 0; line < 8; ++line) {
            // The length is changed after the modules were connected and no run follows, so the
            // geometry must be worked out from the record at the time of the call.
            Store<std::uint16_t>(scan.Raw(), Classic::kLineLengths + 2 * line, 300);
            const bool aligned = line < 4 ? c.rows : c.columns;
            EXPECT_EQ(scan.processing->GetLineGeometry(line).start, aligned ? 50 : 0)
                << "origin " << c.corner << " line " << int(line);
        }
    }
    MIREL::RZDPImageScanClassic constructed;
    EXPECT_EQ(constructed.GetLineGeometry(0).start, 0) << "origin 1 after construction";
}

TEST(RZDPImageScanClassic, ScalesComeFromCalibrationAndTheRatio) {
    MT40Scan scan;
    // 2.0 * 3 / 2 = 3.0, available before any run. As the channels share one calibration, the
    // factor that evens them out is 1.
    EXPECT_EQ(scan.processing->GetChannelScale(4), 3.0f);
    scan.processing->Run();
    EXPECT_EQ(scan.processing->GetChannelFactor(0), 1.0f);
    // The call also fills the 198 values that GetCrossSectionData returns, so it has to come
    // before they are read.
    EXPECT_EQ(scan.processing->GetCrossSection(75, false), std::max(scan.processing->GetLevelRange(), 1.0f));
    // 25 / 3 x gradient, truncated.
    const std::uint16_t* gradient = scan.processing->GetGradientTrack(3);
    const std::uint16_t* line = scan.processing->GetCrossSectionData();
    for (int p = 0; p < 198; ++p) {
        // The fraction is dropped, not rounded: a gradient of 100 gives 833.33 and is stored as
        // 833.
        EXPECT_EQ(line[p], static_cast<std::uint16_t>(25.0f / 3.0f * gradient[p])) << p;
    }
}

TEST(RZDPImageScanClassic, AZeroScaleLeavesCrossSectionsAndThresholdsAlone) {
    MT40Scan scan;
    scan.processing->Run();
    scan.processing->GetCrossSection(75, false);
    // Both results are copied while the scale is still valid, because the second run and cross
    // section work on the same buffers.
    const std::vector<std::uint16_t> section(scan.processing->GetCrossSectionData(),
                                             scan.processing->GetCrossSectionData() + 198);
    std::vector<std::uint16_t> thresholds;
    for (int r = 0; r < 7; ++r) {
        thresholds.insert(thresholds.end(), scan.processing->GetThresholds(r),
                          scan.processing->GetThresholds(r) + 16);
    }
    // Only channel 3 loses its calibration. A scale of 0 cannot be divided by, so its values must
    // stay as the first run left them.
    Store<float>(scan.Raw(), Classic::kChannelParameters + 4 + 16 * 3, 0.0f);
    scan.processing->Run();
    scan.processing->GetCrossSection(75, false); // track 3, channel 3 has scale 0
    EXPECT_TRUE(std::equal(section.begin(), section.end(), scan.processing->GetCrossSectionData()));
    for (int r = 0; r < 7; ++r) {
        EXPECT_TRUE(std::equal(thresholds.begin() + 16 * r, thresholds.begin() + 16 * r + 16,
                               scan.processing->GetThresholds(r)));
    }
}

TEST(RZDPImageScanClassic, ReversedLinesMirrorWhateverTheApplyFlag) {
    MT40Scan scan;
    scan.Raw()[Classic::kDirections + 5] = 1;
    EXPECT_EQ(scan.processing->MapChannel(5, 1, false), 5);
    EXPECT_EQ(scan.processing->MapChannel(5, 1, true), 5);
    EXPECT_EQ(scan.processing->MapChannel(4, 1, true), 1);
}

TEST(RZDPImageScanClassic, TheDepthTableFallsWithDepth) {
    MT40Scan scan;
    ASSERT_TRUE(scan.processing->ComputeDepthMap());
    const std::uint16_t* table = scan.processing->GetDepthTableRow(0);
    EXPECT_TRUE(std::is_sorted(table, table + 200, std::greater<>()));
    // The order check alone would accept a table of equal values; this shows that it really falls.
    EXPECT_GT(table[10], table[50]);
}

TEST(RZDPImageScanPreview, HandsOnTheStoredThumbnail) {
    ProcessingTest::Document<MIREL::RZDirBuilderImagescan, MIREL::RZXAImageScanPreview,
                             MIREL::RZDPImageScanPreview, MIREL::RZModImageScan>
        document;
    EXPECT_EQ(document.processing->GetThumbnail(), nullptr) << "the document has none";
    EXPECT_EQ(document.processing->GetThumbnailWidth(), 0);
    ASSERT_NE(document.adapter->CreateThumbnailSubFile(document.Root(), 1), nullptr);
    document.kernel.ConnectModules();
    document.processing->Reset();
    // Connecting and resetting do not yet hand out the picture, even though the document now has
    // one. Only Run sets the pointer and the size, 198 / 6 = 33 pixels each way.
    EXPECT_EQ(document.processing->GetThumbnail(), nullptr);
    document.processing->Run();
    EXPECT_NE(document.processing->GetThumbnail(), nullptr);
    EXPECT_EQ(document.processing->GetThumbnailWidth(), 33);
    EXPECT_EQ(document.processing->GetThumbnailHeight(), 33);
}

} // namespace
