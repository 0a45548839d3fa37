/*
 * Checks how the classic documents choose the samples they analyse. ClassicImage writes a depth
 * offset, line lengths and directions into the raw record and connects the modules; the tests then
 * prepare single tracks or whole lines and inspect the analysis data. No bars are stored, since no
 * test looks for results.
 */
#include "rebar/processing/RZDPImageScanClassic.h"
#include "tests/rebar/analysisdocs/AnalysisDocsFixture.h"

#include <gtest/gtest.h>

// The classic (MT40) kinds: samples of reversed lines in mirrored channel
// order, the record's depth offset, the converted knowledge base.
namespace {

using namespace AnalysisDocsTest;
namespace Classic = VKF::ImageScanClassicLayout;

struct ClassicImage
    : Scan<MIREL::RZDirBuilderClassicImagescan, MIREL::RZXAImageScanClassic, MIREL::RZDPImageScanClassic,
           MIREL::RZModImageScanClassic, MIREL::RZDAImageScanClassic, MIREL::RZDCImageScanClassic> {
    ClassicImage() {
        std::uint8_t* raw = adapter->GetRawData();
        Store<float>(raw, Classic::kDepthOffset, 2.5f);
        for (std::size_t line = 0; line < 8; ++line) {
            Store<std::uint16_t>(raw, Classic::kLineLengths + 2 * line, line == 1 ? 1000 : 300);
            raw[Classic::kDirections + line] = line == 5 ? 1 : 0;
        }
        kernel.ConnectModules();
    }
};

TEST(RZDAImageScanClassic, ReversedLinesReadTheMirroredChannel) {
    ClassicImage scan;
    scan.analysis->Connect();
    const std::uint8_t* raw = scan.adapter->GetRawData();
    const struct {
        std::uint8_t line, channel, stored;
        std::uint16_t count;
    } cases[] = {{0, 1, 1, 300}, {5, 1, 5, 300}, {5, 6, 0, 300}, {1, 2, 2, 400}};
    for (const auto& c : cases) {
        ASSERT_TRUE(scan.analysis->PrepareTrack(c.line, c.channel, 254));
        const MIREL::RZAnalysisData& data = scan.analysis->GetAnalysisData();
        EXPECT_EQ(data.channel, c.stored) << int{c.line} << " " << int{c.channel};
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(data.samples),
                  raw + Classic::SampleOffset(c.line, c.stored, 0));
        EXPECT_EQ(data.sampleCount, c.count) << "a damaged count reads one track only";
        EXPECT_FLOAT_EQ(data.depthOffset, 2.5f);
    }
}

TEST(RZDCImageScanClassic, TheSevenChannelsFollowTheLinesDirection) {
    ClassicImage scan;
    scan.calibration->AttachToKernel();
    ASSERT_TRUE(scan.calibration->PrepareLine(5));
    for (std::size_t i = 0; i < 7; ++i) {
        const MIREL::RZAnalysisData& data = scan.calibration->GetChannelData(i);
        // All seven inputs are mirrored, so input 0 reads stored channel 6 and input 3 stays in
        // the middle.
        EXPECT_EQ(data.channel, 6 - i);
        EXPECT_EQ(data.sampleCount, 300);
        EXPECT_FLOAT_EQ(data.depthOffset, 2.5f);
    }
    ASSERT_TRUE(scan.calibration->PrepareLine(1));
    EXPECT_EQ(scan.calibration->GetChannelData(3).sampleCount, 400);
}

} // namespace
