/*
 * Exercises the block-scan models on documents built in memory instead of read from disk. A
 * fixture puts one sub-directory per requested sub-scan under the root and connects the modules; a
 * test then calls the model and checks what arrived in the adapter, the processing stub and the
 * raw record bytes. The selected sub-scan and the view mode are shared state: results, areas and
 * knowledge-base readings depend on them, so the order of the select, view and read calls matters
 * within a test. Three aliases pair a directory builder with its adapter and model.
 */
#include "rebar/models/RZModBlockScan.h"
#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/FixedBlockRecord.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "tests/rebar/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>

// The block-scan models: the grid of sub-scans, the two views, results and
// areas that follow the selected sub-scan, and the knowledge-base lookup.
namespace {

// The generic layer with the existence test every block variant adds.
class GenericBlockModel : public MIREL::ARZModBlockScanGeneric {
public:
    using ARZModBlockScanGeneric::ARZModBlockScanGeneric;
    bool HasSubScan(std::uint8_t, std::uint8_t) override { return false; }
};

// The base depends on the template parameters, so its members are reached through this->.
// SubBuilder fills the sub-directories, while Builder is handed on to the base for the document
// itself.
template <typename Builder, typename SubBuilder, typename Adapter, typename Model>
struct BlockDocument : ModelTest::Document<Builder, Adapter, Model> {
    // Sub-scans built as the readers build them.
    explicit BlockDocument(std::initializer_list<std::uint8_t> subScans) {
        VKF::VKF_Dir* root = this->kernel.GetDataHolder()->GetDirectory();
        for (const std::uint8_t n : subScans) {
            VKF::VKF_DirChain chain = VKF::MakeDirChain();
            SubBuilder(chain.get(), this->kernel.GetLibrary()).Build();
            // Sub-scan n lives in slot 11 + n of the root, so sub-scan 5 is in slot 16. The move
            // gives the chain to the root directory.
            root->SetSubFile(11 + n, std::move(chain));
        }
        // Connecting comes after the slots are filled, so the modules meet the finished tree.
        this->kernel.ConnectModules();
        // Messages sent while connecting must not count towards what a test measures.
        this->ui.changes = 0;
    }
    // Gives a pointer into the live record, so a write through it changes the document at once.
    // Neither the sub-directory nor the casts are checked: n must be one of the numbers given to
    // the constructor.
    std::uint8_t* ScanRecord(std::uint8_t n) {
        VKF::VKF_Dir* sub = this->kernel.GetDataHolder()->GetDirectory()->GetSubFile(11 + n);
        auto* node = dynamic_cast<VKF::XT_RAWDATA*>(sub->FindNode(287));
        return dynamic_cast<VKF::FixedBlockRecord*>(node->GetRecord(0))->GetBlock();
    }
};

using MR50Block = BlockDocument<MIREL::RZDirBuilderBlockScan, MIREL::RZDirBuilderImagescan,
                                MIREL::RZXABlockScan, MIREL::RZModBlockScan>;
using MT40Block = BlockDocument<MIREL::RZDirBuilderClassicBlockScanTest, MIREL::RZDirBuilderClassicImagescan,
                                MIREL::RZXABlockScanTest, MIREL::RZModBlockScanTest>;
using GenericBlock = BlockDocument<MIREL::RZDirBuilderBlockScan, MIREL::RZDirBuilderImagescan,
                                   MIREL::RZXABlockScan, GenericBlockModel>;

TEST(RZModBlockScan, SelectionByRowAndColumn) {
    MR50Block block({0, 5});
    // The index is 3 * row + column, so row 1, column 2 gives 5 and the last cell gives 8. A row
    // or column of 3 lies off the grid and selects sub-scan 0; without that rule column 3 of row 0
    // would pass as index 3.
    const struct { std::uint8_t row, column, index; } cases[] = {{1, 2, 5}, {3, 0, 0}, {0, 3, 0}, {2, 2, 8}};
    for (const auto& c : cases) {
        block.model->SelectSubScan(c.row, c.column);
        EXPECT_EQ(block.processing->GetSubScan(), c.index) << int(c.row) << "," << int(c.column);
        EXPECT_EQ(block.adapter->GetSelectedSubScan(), c.index);
        EXPECT_EQ(block.model->GetSubScanRow(), c.index / 3);
        EXPECT_EQ(block.model->GetSubScanColumn(), c.index % 3);
    }
    // The existence test takes its own row and column and does not depend on the selection, which
    // the loop left at 8. Cell (1, 2) is the built sub-scan 5, cell (1, 1) would be 4.
    EXPECT_TRUE(block.model->HasSubScan(1, 2));
    EXPECT_FALSE(block.model->HasSubScan(1, 1));
    EXPECT_STREQ(block.model->GetName(), "Model.BlockScan.MR50");
}

TEST(RZModBlockScan, TheFullViewIsTheSubScanViewSwitchedOff) {
    MR50Block block({0});
    block.model->ShowFullScan(false);
    EXPECT_TRUE(block.model->IsSubScanView());
    EXPECT_TRUE(block.adapter->IsSubScanMode());
    block.model->ShowFullScan(true);
    EXPECT_TRUE(block.model->IsFullScanShown());
    EXPECT_FALSE(block.model->IsSubScanView());
    EXPECT_FALSE(block.adapter->IsSubScanMode());
}

TEST(RZModBlockScan, InTheWholeViewResultsAndAreasStayOutOfTheDocument) {
    GenericBlock generic({4});
    MR50Block variant({4});
    const std::pair<MIREL::ARZModBlockScanGeneric*, MIREL::RZXABlockScan*> models[] = {
        {generic.model, generic.adapter}, {variant.model, variant.adapter}};
    for (const auto& [model, adapter] : models) {
        model->SelectSubScan(1, 1);
        model->ShowFullScan(false);
        // The generic layer leaves the adapter alone.
        adapter->SelectSubScan(4);
        adapter->SetSubScanMode(true);
        VKF::ResultEntry bar;
        bar.x = 100.0f;
        bar.y = 100.0f;
        bar.diameterCode = 5;
        // The bar goes into the record of sub-scan 4, because the adapter has it selected in
        // sub-scan mode.
        adapter->GetAreaResultRecord()->AddResult(bar);
        model->SetCursor(100, 100);
        EXPECT_EQ(model->GetResultAtCursor().diameterCode, 5) << model->GetName() << " in the sub-scan view";
        model->ShowFullScan(true);
        adapter->SetSubScanMode(false);
        // The cursor has not moved since code 5 was found; the view alone turns the answer into
        // 254, the code for no result.
        EXPECT_EQ(model->GetResultAtCursor().diameterCode, 254) << model->GetName() << " in the whole view";
    }
    // In the whole view the generic layer has no results to give, while the MR50 variant gathers
    // them from its sub-scans.
    EXPECT_TRUE(generic.model->GetResults().empty());
    ASSERT_EQ(variant.model->GetResults().size(), 1u) << "the gathered results of the block";
    // Sub-scan 4 is row 1, column 1, so one column width is added to the position: 100 + 600 =
    // 700.
    EXPECT_EQ(variant.model->GetResults()[0].x, 700.0f) << "sub-scan 4 lies 600 mm along";

    variant.ui.changes = 0;
    variant.model->AddArea({10.0f, 10.0f, 1.0f, {}});
    EXPECT_EQ(variant.ui.changes, 0);
    // Both views are asked, since an area refused in the whole view could still have slipped into
    // the selected sub-scan.
    variant.model->ShowFullScan(false);
    EXPECT_TRUE(variant.model->GetAreas().empty()) << "the sub-scan got no area";
    variant.model->ShowFullScan(true);
    EXPECT_TRUE(variant.model->GetAreas().empty());

    variant.model->ShowFullScan(false);
    variant.model->AddArea({10.0f, 10.0f, 1.0f, {}});
    EXPECT_GT(variant.ui.changes, 0);
    EXPECT_EQ(variant.model->GetAreas().size(), 1u);
}

TEST(RZModBlockScan, StoringIndexesSwitchesTheirUseOn) {
    MR50Block block({0, 1});
    // Storing is enough here, whereas the image-scan model leaves its use flags off until they are
    // set.
    block.model->SetDiameterIndexes(1, 2);
    EXPECT_TRUE(block.model->GetDiameterIndexUse());
    EXPECT_EQ(block.model->GetDiameterIndexX(), 1);
}

TEST(RZModBlockScan, TheKnowledgeBaseIsThatOfTheFirstSubScanWithData) {
    MR50Block block({2, 5});
    // The different counts, 4 and 7, show which sub-scan answered.
    block.ScanRecord(2)[VKF::ImageScanLayout::kKnowledgeBase + VKF::KnowledgeMR50::kDiameterCount] = 4;
    block.ScanRecord(5)[VKF::ImageScanLayout::kKnowledgeBase + VKF::KnowledgeMR50::kDiameterCount] = 7;
    std::memcpy(block.ScanRecord(2) + VKF::ImageScanLayout::kKnowledgeBase +
                    VKF::KnowledgeMR50::kSerialNumber,
                "S2", 3);

    block.model->SelectSubScan(0, 0);
    block.model->ShowFullScan(true);
    EXPECT_EQ(block.model->GetDiameterCount(), 4) << "sub-scan 0 is empty";
    EXPECT_EQ(block.model->GetScannerSerialNumber(), "S2");
    // The lookup has to visit sub-scan 2 to find data, yet the user's selection and view must be
    // as before afterwards.
    EXPECT_EQ(block.adapter->GetSelectedSubScan(), 0);
    EXPECT_FALSE(block.adapter->IsSubScanMode());

    block.model->SelectSubScan(1, 2);
    // The selected sub-scan has data of its own, so it answers although sub-scan 2 comes earlier.
    EXPECT_EQ(block.model->GetDiameterCount(), 7);
    EXPECT_EQ(block.adapter->GetSelectedSubScan(), 5);

    // With no sub-scan at all the search ends in a count of 0 and still leaves the mode off.
    MR50Block empty({});
    EXPECT_EQ(empty.model->GetDiameterCount(), 0);
    EXPECT_FALSE(empty.adapter->IsSubScanMode());
}

TEST(RZModBlockScan, TheTestVariantReadsItsSerialFromTheSubScansRecord) {
    MT40Block block({3});
    std::memcpy(block.ScanRecord(3) + VKF::ImageScanClassicLayout::kSerialNumber, "O-77777", 8);
    // In this variant the count offset applies from the start of the record, with no
    // knowledge-base offset added.
    block.ScanRecord(3)[VKF::KnowledgeMT40::kDiameterCount] = 2;
    EXPECT_EQ(block.model->GetScannerSerialNumber(), "O-77777");
    EXPECT_EQ(block.model->GetDiameterCount(), 2);
    EXPECT_STREQ(block.model->GetName(), "Model.BlockScan.Test");
}

} // namespace
