/*
 * Tests how a block scan puts one picture of 198 by 198 pixels together from up to nine sub-scans.
 * The two fixtures build a document holding the chosen sub-scans in sub-files 11 to 19 and connect
 * the modules; a test then sets the mode, selection or depth cut, runs the processing and reads
 * the picture back. GetSubScanRunCount adds up over the runs of a document, so its growth from one
 * run to the next tells whether the sub-scans were processed again or the picture was reused.
 */
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/models/RZModBlockScan.h"
#include "rebar/processing/RZDPBlockScan.h"
#include "rebar/records/FixedBlockRecord.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/PictureRecords.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "tests/rebar/processing/ProcessingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

// The block-scan processing documents: assembly of the nine sub-scans into
// tiles, the cache, the stored preview, single mode and the pictures.
namespace {

namespace Layout = VKF::ImageScanLayout;
using VKF::RecordFields::Store;

// Sub-scan n must already be set as a sub-file: neither the node nor the record is checked for
// null before it is used. The pointer leads into the record itself, so a store through it changes
// the document.
std::uint8_t* SubScanRecord(VKF::VKF_Dir* root, std::uint8_t n) {
    auto* node = dynamic_cast<VKF::XT_RAWDATA*>(root->GetSubFile(11 + n)->FindNode(287));
    return dynamic_cast<VKF::FixedBlockRecord*>(node->GetRecord(0))->GetBlock();
}

struct MR50Block : ProcessingTest::Document<MIREL::RZDirBuilderBlockScan, MIREL::RZXABlockScan,
                                            MIREL::RZDPBlockScan, MIREL::RZModBlockScan> {
    // Sub-scan n has a rise of its signal at sample 60 + 30 n.
    explicit MR50Block(std::initializer_list<std::uint8_t> subScans) {
        for (const std::uint8_t n : subScans) {
            // The builder fills the chain while it is still owned here; moving it hands it to the
            // root. SubScanRecord can find the record only after that.
            VKF::VKF_DirChain chain = VKF::MakeDirChain();
            MIREL::RZDirBuilderImagescan(chain.get(), kernel.GetLibrary()).Build();
            Root()->SetSubFile(11 + n, std::move(chain));
            std::uint8_t* raw = SubScanRecord(Root(), n);
            std::memcpy(raw + Layout::kKnowledgeBase, MIREL::BuiltInKnowledgeBase::Default(),
                        VKF::KnowledgeMR50::kSize);
            Store<float>(raw, Layout::kSignalScale, 1.5f);
            for (int line = 0; line < 8; ++line) {
                Store<std::uint16_t>(raw, Layout::kLineLengths + 2 * line, 400);
                for (int c = 0; c < 7; ++c)
                    for (int i = 0; i < 400; ++i) {
                        const int distance = std::abs(i - (60 + 30 * n));
                        // A triangle on a base of 20000: at distance 0 it adds 30 * 200 = 6000, at
                        // distance 10 it adds 4000, from 30 on nothing. The peak moves from sample
                        // 60 for sub-scan 0 to 300 for sub-scan 8, so each tile shows its bar
                        // elsewhere and swapped tiles would be noticed.
                        Store<std::uint16_t>(
                            raw, Layout::SampleOffset(line, c, i),
                            static_cast<std::uint16_t>(20000 + (distance < 30 ? (30 - distance) * 200 : 0)));
                    }
            }
        }
        kernel.ConnectModules();
    }
    // Returns a copy, so a picture taken before another run or a change of mode can still be
    // compared afterwards.
    std::vector<std::uint8_t> Image() { return {processing->GetImage(), processing->GetImage() + 198 * 198}; }
};

// The dots of an area without data, in two interleaved grids: (132, 132) and (134, 134) are dots,
// (132, 134) is not.
bool IsDot(int row, int column) {
    return (row % 4 == 0 && column % 4 == 0) || (row % 4 == 2 && column % 4 == 2);
}

constexpr std::initializer_list<std::uint8_t> kAll = {0, 1, 2, 3, 4, 5, 6, 7, 8};

TEST(RZDPBlockScan, AStoredPreviewIsShownWithoutProcessing) {
    MR50Block block(kAll);
    ASSERT_TRUE(block.adapter->CreatePreview());
    auto* preview = dynamic_cast<VKF::ERDPreview_IS*>(
        MIREL::RZXAGeneric::FindSlotRecord(block.Root(), MIREL::RZXAGeneric::kPreviewSlot));
    ASSERT_NE(preview, nullptr);
    for (std::size_t i = 0; i < VKF::ERDPreview_IS::kSize; ++i) {
        // The cast wraps at 256, so byte 37 holds 259 - 256 = 3. Byte 5 holds 35, hex 23, and must
        // appear as the pixels 2 and 3.
        preview->GetBlock()[i] = static_cast<std::uint8_t>(i * 7);
    }
    block.kernel.ConnectModules();
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 0);
    const auto image = block.Image();
    for (std::size_t i = 0; i < VKF::ERDPreview_IS::kSize; ++i) {
        const auto byte = static_cast<std::uint8_t>(i * 7);
        ASSERT_EQ(image[2 * i], byte >> 4) << "the high nibble first, byte " << i;
        ASSERT_EQ(image[2 * i + 1], byte & 0x0F) << i;
    }
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 0) << "from the cache";
}

TEST(RZDPBlockScan, HidingTheDepthCutReassemblesOnce) {
    MR50Block block(kAll);
    // The count grows by nine for each assembly: two runs with the cut shown give 18, the first
    // run after hiding it gives 27, and the next one adds nothing.
    block.processing->SetDepthCut(30.0f, true);
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 9);
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 18) << "a shown cut is never cached";
    block.processing->ShowDepthCut(false);
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 27);
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 27);
    EXPECT_EQ(block.processing->GetSubScan(), 0) << "the selection is restored";
}

TEST(RZDPBlockScan, TilesAreThreeByThreeMeansOfTheSubScans) {
    MR50Block block(kAll);
    block.processing->Run();
    // The whole picture has to be copied first, because single mode puts the sub-scan's picture
    // into the same image.
    const auto whole = block.Image();
    block.processing->SetSingleMode(true);
    for (std::uint8_t n : {0, 4, 8}) {
        block.processing->SetSubScan(n);
        ASSERT_TRUE(block.processing->RunImage());
        const auto sub = block.Image();
        for (int ty = 0; ty < 66; ++ty)
            for (int tx = 0; tx < 66; ++tx) {
                int sum = 0;
                for (int y = 3 * ty; y < 3 * ty + 3; ++y)
                    for (int x = 3 * tx; x < 3 * tx + 3; ++x)
                        sum += sub[y * 198 + x];
                // Tile n starts at row n / 3 * 66 and column n % 3 * 66, so sub-scan 4 begins at
                // (66, 66). Its pixel (ty, tx) is the sum of nine sub-scan pixels divided by 9
                // with the remainder dropped: a sum of 130 gives 14.
                ASSERT_EQ(whole[(n / 3 * 66 + ty) * 198 + n % 3 * 66 + tx], sum / 9) << int(n);
            }
    }
    EXPECT_GT(block.processing->GetCrossSection(300, false), 0.0f) << "single mode: the sub-scan's";
}

TEST(RZDPBlockScan, MissingSubScansKeepTheDotPattern) {
    MR50Block block({0});
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 1);
    const auto image = block.Image();
    // Rows and columns from 132 on are the tile of sub-scan 8, which this document lacks. Dots
    // have level 0, the pixels between them 15.
    for (int y = 132; y < 198; ++y)
        for (int x = 132; x < 198; ++x)
            ASSERT_EQ(image[y * 198 + x], IsDot(y, x) ? 0 : 15) << y << "," << x;
    EXPECT_EQ(block.processing->GetCrossSection(300, false), 0.0f) << "no cross section of a whole block";
    const std::uint16_t* line = block.processing->GetCrossSectionData();
    EXPECT_TRUE(std::all_of(line, line + 198, [](std::uint16_t v) { return v == 0; }));
    EXPECT_FALSE(block.processing->IsOverlayValid());
}

TEST(RZDPBlockScan, ASubScanAboveEightSelectsTheFirst) {
    MR50Block block({0});
    // Selecting 5 first shows that 9 falls back to 0 and does not just leave the earlier
    // selection. The number 5 is accepted although the document holds only sub-scan 0.
    block.processing->SetSubScan(5);
    EXPECT_EQ(block.processing->GetSubScan(), 5);
    block.processing->SetSubScan(9);
    EXPECT_EQ(block.processing->GetSubScan(), 0);
}

TEST(RZDPBlockScan, TheWholeBlockWritesThumbnailAndPreview) {
    MR50Block block(kAll);
    block.processing->Run();
    block.processing->AfterRun();
    ASSERT_TRUE(block.adapter->HasThumbnail());
    ASSERT_TRUE(block.adapter->HasPreview());
    const auto image = block.Image();
    const std::uint8_t* preview = block.adapter->GetPreviewData();
    for (std::size_t i = 0; i < VKF::ERDPreview_IS::kSize; ++i) {
        // Two pixels share a byte, the left one in the high nibble: levels 15 and 4 give 15 * 16 +
        // 4 = 244.
        ASSERT_EQ(preview[i], image[2 * i] * 16 + image[2 * i + 1]) << i;
    }

    MR50Block single(kAll);
    single.processing->SetSingleMode(true);
    single.processing->Run();
    single.processing->AfterRun();
    EXPECT_FALSE(single.adapter->HasThumbnail()) << "nothing in single mode";
}

// The sub-scans keep the content their builder gives them; no samples are stored, since the test
// looks only at the name and the run counts.
struct MT40Block : ProcessingTest::Document<MIREL::RZDirBuilderClassicBlockScanTest, MIREL::RZXABlockScanTest,
                                            MIREL::RZDPBlockScanTest, MIREL::RZModBlockScanTest> {
    explicit MT40Block(std::initializer_list<std::uint8_t> subScans) {
        for (const std::uint8_t n : subScans) {
            VKF::VKF_DirChain chain = VKF::MakeDirChain();
            MIREL::RZDirBuilderClassicImagescan(chain.get(), kernel.GetLibrary()).Build();
            Root()->SetSubFile(11 + n, std::move(chain));
        }
        kernel.ConnectModules();
    }
};

TEST(RZDPBlockScanTest, AssemblesOnTheClassicImagePart) {
    MT40Block block({1, 2});
    EXPECT_EQ(std::string(block.processing->GetName()), "DocumentProcessing.BlockScan.Test");
    block.processing->Run();
    // One run for each sub-scan present. The second Run adds none, so a block with gaps is cached
    // as well.
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 2);
    block.processing->Run();
    EXPECT_EQ(block.processing->GetSubScanRunCount(), 2);
}

} // namespace
