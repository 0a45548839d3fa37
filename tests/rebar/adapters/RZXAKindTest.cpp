/*
 * Runs the kind adapters against in-memory documents. A DocumentKernel owns the document, a
 * directory builder fills it, the test edits raw bytes or tags through the records, and an adapter
 * on the same kernel is connected and queried. Adapters hand out pointers into those records, so
 * the order of building, connecting, disconnecting and reloading matters throughout. The block
 * tests share a fixture that puts image sub-scans into one root directory and switches a single
 * adapter between the whole block and one selected sub-scan.
 */
#include "rebar/adapters/RZXABlockScan.h"
#include "rebar/adapters/RZXAPreview.h"
#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/kernel/NOTIFIER_Message.h"
#include "rebar/kernel/TRZGenObserver.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/KnowledgeRecords.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/tags/XT_Flag.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_QS_TRIGGER.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "tests/rebar/adapters/AdapterFixture.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <gtest/gtest.h>

// The kind adapters: what they cache between Connect and Disconnect, the
// diameter lookup, the trigger word and the block of nine sub-scans.
namespace {

using AdapterTest::DocumentKernel;
using VkfTest::TempFolder;

// Needs a directory that already holds node 287, since the cast result is dereferenced at once;
// build the directory first. Callers cast the returned first record on to the concrete type their
// builder made.
VKF::ARAWDATA* RawRecord(const VKF::VKF_Dir* directory) {
    return dynamic_cast<VKF::XT_RAWDATA*>(directory->FindNode(287))->GetRecord(0);
}

// Diameters 6, 8, 10 ... mm of a knowledge base of `count` diameters.
void FillDiameters(std::uint8_t* base, std::size_t table, std::uint8_t count) {
    // The count offset is relative to `base`, while the table offset comes from the caller because
    // the two families keep their tables in different places.
    base[VKF::KnowledgeMR50::kDiameterCount] = count;
    // All twelve entries are written even when `count` is smaller. With a count of 8, entry 8
    // still holds 6 + 2 * 8 = 22, so a lookup that ignored the count would show up as 22 instead
    // of the fallback.
    for (std::size_t i = 0; i < 12; ++i) {
        VKF::RecordFields::Store(base, table + 4 * i, 6.0f + 2.0f * static_cast<float>(i));
    }
}

// Follows the lookup through three sources in turn: the fallback of 10 mm before connecting, the
// knowledge base embedded in the raw record, and a separate knowledge base record.
TEST(RZXAKinds, DiametersComeFromTheKnowledgeBaseWithinItsCount) {
    DocumentKernel kernel;
    VKF::VKF_Dir* root = kernel.holder->GetDirectory();
    ASSERT_TRUE(MIREL::RZDirBuilderImagescan(root, kernel.library.get()).Build());
    auto* raw = dynamic_cast<VKF::RDImageScan*>(RawRecord(root));
    // The embedded knowledge base starts inside the raw block, so its start is passed as the base
    // and the table offset stays relative to it.
    FillDiameters(raw->GetBlock() + VKF::ImageScanLayout::kKnowledgeBase, VKF::KnowledgeMR50::kDiameters, 8);

    MIREL::RZXAImageScan adapter(&kernel);
    // Entry 7 already holds 20.0 here, so reading 10.0 shows that the stored table is not
    // consulted before Connect.
    EXPECT_EQ(adapter.GetDiameterValue(7), 10.0f) << "not connected yet";
    adapter.Connect();
    EXPECT_EQ(adapter.GetRawData(), raw->GetBlock());
    EXPECT_EQ(adapter.GetDiameterValue(0), 6.0f);
    EXPECT_EQ(adapter.GetDiameterValue(7), 20.0f);
    // Index 8 is the first one past the count of 8. Its slot holds 22.0, yet the answer is the
    // fallback.
    EXPECT_EQ(adapter.GetDiameterValue(8), 10.0f);
    EXPECT_EQ(adapter.GetDiameterValue(254), 10.0f);

    // The stored index goes through the same table: entry 3 is 6 + 2 * 3 = 12.
    adapter.SetDiameterIndex(3);
    adapter.SetDiameterIndexUse(true);
    EXPECT_EQ(adapter.GetDetectedDiameterValue(), 12.0f);
    // The first index 1 gives 8.0. With the second one switched off its index reads 254 although
    // 255 was stored, and 254 lies past the count, so its diameter is the fallback.
    adapter.SetDiameterIndexPair(1, 255);
    adapter.SetSecondDiameterIndexUse(false);
    EXPECT_EQ(adapter.GetFirstDiameterValue(), 8.0f);
    EXPECT_EQ(adapter.GetSecondDiameterIndex(), 254);
    EXPECT_EQ(adapter.GetSecondDiameterValue(), 10.0f) << "detected: none";

    // A separate knowledge base used instead of the embedded one.
    ASSERT_NE(adapter.CreateKnowledgeBaseSubFile(root, 2), nullptr);
    // Slot 6 is where the new knowledge base record is found again; its block is a base of its
    // own, so no embedded offset is added below.
    auto* knowledge = dynamic_cast<VKF::ERDKnowledge_MR50*>(MIREL::RZXAGeneric::FindSlotRecord(root, 6));
    ASSERT_NE(knowledge, nullptr);
    FillDiameters(knowledge->GetBlock(), VKF::KnowledgeMR50::kDiameters, 12);
    // The fill leaves 6 + 2 * 11 = 28 in entry 11. Overwriting it with 40 gives a value that
    // neither the fill rule nor the fallback can produce.
    VKF::RecordFields::Store(knowledge->GetBlock(), VKF::KnowledgeMR50::kDiameters + 4 * 11, 40.0f);
    // The flag has to be up before the second Connect, after which the adapter points at the
    // separate record. Index 11 would be out of range in the embedded base with its count of 8.
    dynamic_cast<VKF::XT_KNOWLEDGEBASE_USE*>(root->FindNode(303))->RaiseFlag();
    adapter.Connect();
    EXPECT_EQ(adapter.GetKnowledgeBase(), knowledge->GetBlock());
    EXPECT_EQ(adapter.GetDiameterValue(11), 40.0f);

    adapter.Disconnect();
    EXPECT_EQ(adapter.GetRawData(), nullptr);
    EXPECT_EQ(adapter.GetKnowledgeBase(), nullptr);
}

// Here the table offset is applied to the raw block itself, without an embedded knowledge base
// offset. Entry 1 is the telling one: its 8.0 can only come from the table, while entry 2 holds
// 10.0, the same as the fallback. Entry 3 holds 12.0 but lies past the count of 3.
TEST(RZXAKinds, MT40DiametersStandAtTheirOwnOffset) {
    DocumentKernel kernel;
    VKF::VKF_Dir* root = kernel.holder->GetDirectory();
    ASSERT_TRUE(MIREL::RZDirBuilderClassicImagescan(root, kernel.library.get()).Build());
    auto* raw = dynamic_cast<VKF::RDImageScanClassic*>(RawRecord(root));
    FillDiameters(raw->GetBlock(), VKF::KnowledgeMT40::kDiameters, 3);
    MIREL::RZXAImageScanClassic adapter(&kernel);
    adapter.Connect();
    EXPECT_EQ(adapter.GetDiameterValue(2), 10.0f);
    EXPECT_EQ(adapter.GetDiameterValue(1), 8.0f);
    EXPECT_EQ(adapter.GetDiameterValue(3), 10.0f);
}

TEST(RZXAKinds, ScanOriginCodesCountFromTheLinesFirstCode) {
    // (tag value, MR50 code, MT40 code); the tag reads 1 for anything outside 1 to 4.
    for (const auto& [corner, mr50, mt40] : {std::tuple{1, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}}) {
        // A new document for each corner keeps the tag of one round from reaching the next.
        DocumentKernel kernel;
        VKF::VKF_Dir* root = kernel.holder->GetDirectory();
        ASSERT_TRUE(MIREL::RZDirBuilderImagescan(root, kernel.library.get()).Build());
        dynamic_cast<VKF::XT_SCANORIGIN*>(root->FindNode(265))->SetValue(static_cast<std::uint16_t>(corner));
        // Both adapters read the same tag of the same document, so the difference between the
        // codes comes from the adapter class alone: corner 3 gives 2 for MR50 and 3 for MT40.
        MIREL::RZXAImageScan image(&kernel);
        MIREL::RZXAImageScanClassic classic(&kernel);
        image.Connect();
        classic.Connect();
        EXPECT_EQ(image.GetScanOrigin(), mr50) << corner;
        EXPECT_EQ(classic.GetScanOrigin(), mt40) << corner;
    }
}

TEST(RZXAKinds, QuickScansReportTheDiameterTheDeviceStored) {
    DocumentKernel kernel;
    VKF::VKF_Dir* root = kernel.holder->GetDirectory();
    ASSERT_TRUE(MIREL::RZDirBuilderQuickScan(root, kernel.library.get()).Build());
    auto* raw = dynamic_cast<VKF::RDQuickScan*>(RawRecord(root));
    MIREL::RZXAQuickScan adapter(&kernel);
    MIREL::RZXAQuickScanGeneric generic(&kernel);
    adapter.Connect();
    // A stored byte of 0 means no usable diameter number, and the adapter answers with index 2.
    EXPECT_EQ(adapter.GetDetectedDiameterIndex(), 2) << "byte 0";
    // The stored number counts from one, so 5 becomes index 4. The byte changes after Connect and
    // is seen without reconnecting, because the adapter reads the record in place.
    raw->GetTraceHeader()[VKF::QuickScanLayout::kDetectedDiameter] = 5;
    EXPECT_EQ(adapter.GetDetectedDiameterIndex(), 4);
    // The generic adapter does not take the byte from the raw record and keeps answering 2.
    EXPECT_EQ(generic.GetDetectedDiameterIndex(), 2);
    EXPECT_EQ(adapter.GetKnowledgeBase(), raw->GetBlock() + VKF::ImageScanLayout::kKnowledgeBase);

    DocumentKernel classicKernel;
    VKF::VKF_Dir* classicRoot = classicKernel.holder->GetDirectory();
    ASSERT_TRUE(MIREL::RZDirBuilderClassicQuickScan(classicRoot, classicKernel.library.get()).Build());
    MIREL::RZXAQuickScanClassic classic(&classicKernel);
    classic.Connect();
    EXPECT_EQ(classic.GetDetectedDiameterIndex(), 2);
    // The lowest stored number, 1, maps to index 0, which must stay distinct from the answer 2 for
    // an unset byte.
    dynamic_cast<VKF::RDQuickScanClassic*>(RawRecord(classicRoot))
        ->GetBlock()[VKF::QuickScanClassicLayout::kDetectedDiameter] = 1;
    EXPECT_EQ(classic.GetDetectedDiameterIndex(), 0);
}

// The value 101 stands for off. Enabling turns 101 into 100 and leaves a value such as 50 alone;
// disabling writes 101, so the earlier threshold is lost.
TEST(RZXAKinds, TriggerAndCutoff) {
    DocumentKernel kernel;
    MIREL::RZXAQuickScanGeneric adapter(&kernel);
    EXPECT_EQ(adapter.GetTrigger(), 100u) << "no tag";
    EXPECT_FALSE(adapter.IsTriggerEnabled());

    adapter.SetTrigger(50);
    adapter.EnableTrigger(true);
    EXPECT_EQ(adapter.GetTriggerRaw(), 50u) << "already on";
    adapter.SetTrigger(101);
    adapter.EnableTrigger(true);
    EXPECT_EQ(adapter.GetTriggerRaw(), 100u);
    adapter.EnableTrigger(false);
    EXPECT_EQ(adapter.GetTriggerRaw(), 101u);

    adapter.SetTrigger(100);
    adapter.SetTriggerSecond(7);
    // Setting a second value packs the word by bytes: 0x64 is the first value 100, 0x07 the
    // second, 0x00 the third, and the top byte is 0xFF.
    EXPECT_EQ(adapter.GetTriggerRaw(), 0xFF000764u);
    EXPECT_EQ(adapter.GetTriggerFirst(), 100u);
    EXPECT_EQ(adapter.GetTriggerSecond(), 7u);
    EXPECT_EQ(adapter.GetTriggerThird(), 0u);
    // A plain set replaces the whole packed word, so the 7 stored before is gone as well.
    adapter.SetTrigger(30);
    EXPECT_EQ(adapter.GetTriggerThird(), 30u) << "a single value answers for all three";

    // The cutoff uses the same pair of values, 100 when switched on and 101 when off.
    adapter.EnableCutoff(true);
    EXPECT_EQ(adapter.GetCutoff(), 100u);
    adapter.EnableCutoff(false);
    EXPECT_EQ(adapter.GetCutoff(), 101u);
    EXPECT_FALSE(adapter.IsCutoffEnabled());
}

// Results of either family: created on first use, marked complete only with
// entries, and cleared together with their mark.
TEST(RZXAKinds, ResultsOfBothFamilies) {
    DocumentKernel kernel;
    MIREL::RZXAQuickScanGeneric quick(&kernel);
    VKF::ERDResult_Line* line = quick.GetLineResultRecord();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetSubIndex(), 2);
    // The record exists at this point but is empty, so the request to mark it complete has no
    // effect.
    quick.SetResultsComplete(true);
    EXPECT_FALSE(quick.AreResultsComplete());
    line->AddResult(VKF::LineResultEntry{});
    quick.SetResultsComplete(true);
    EXPECT_TRUE(quick.AreResultsComplete());
    quick.ClearResults();
    EXPECT_FALSE(quick.HasResultEntries());
    EXPECT_FALSE(quick.AreResultsComplete());

    DocumentKernel imageKernel;
    MIREL::RZXAImageScanGeneric image(&imageKernel);
    EXPECT_FALSE(image.HasResults());
    VKF::ERDResult_Area* area = image.GetAreaResultRecord();
    ASSERT_NE(area, nullptr);
    VKF::ResultEntry entry{};
    entry.x = 100;
    entry.y = 100;
    area->AddResult(entry);
    image.SetResultsComplete(true);
    EXPECT_TRUE(image.AreResultsComplete());
    image.ClearResults();
    // Clearing empties the record but does not remove it: HasResults asks for the record,
    // HasResultEntries for its contents.
    EXPECT_TRUE(image.HasResults());
    EXPECT_FALSE(image.HasResultEntries());
    EXPECT_FALSE(image.AreResultsComplete());

    // Recorded areas go into slot 10, made on the first one.
    EXPECT_FALSE(image.HasRecording());
    image.AddRecording(VKF::AreaEntry{10.0f, 20.0f, 5.0f, {}});
    EXPECT_TRUE(image.HasRecordingEntries());
    image.ClearRecording();
    EXPECT_FALSE(image.HasRecordingEntries());
}

TEST(RZXAKinds, PreviewAdaptersHoldTheThumbnailWhileConnected) {
    DocumentKernel kernel;
    MIREL::RZXAImageScanPreview image(&kernel);
    // Both adapters share one document that holds only an image thumbnail, so the quick-scan
    // adapter has to stay without one even though it is connected.
    MIREL::RZXAQuickScanPreview quick(&kernel);
    ASSERT_NE(image.CreateThumbnailSubFile(kernel.holder->GetDirectory(), 1), nullptr);
    image.Connect();
    quick.Connect();
    EXPECT_NE(image.GetThumbnail(), nullptr);
    EXPECT_EQ(image.GetThumbnailWidth(), 33);
    EXPECT_EQ(quick.GetThumbnail(), nullptr) << "an image thumbnail";
    image.Disconnect();
    // The size getters must cope with the dropped pointer, so the height reads 0 instead of being
    // taken from the thumbnail.
    EXPECT_EQ(image.GetThumbnail(), nullptr);
    EXPECT_EQ(image.GetThumbnailHeight(), 0);
}

// Reloading a document frees the records the cache pointed into; the
// kernel's reset disconnects and its connect reads the new document.
TEST(RZXAKinds, AReloadNeverLeavesACachedPointer) {
    TempFolder folder;
    DocumentKernel kernel;
    VKF::VKF_Dir* root = kernel.holder->GetDirectory();
    ASSERT_TRUE(MIREL::RZDirBuilderImagescan(root, kernel.library.get()).Build());
    // The value 21 marks the saved document; finding it again after a load shows that the adapter
    // reads the bytes from the file.
    dynamic_cast<VKF::RDImageScan*>(RawRecord(root))->GetBlock()[VKF::ImageScanLayout::kTemperature] = 21;
    const std::string path = folder.Path("scan.vkf");
    ASSERT_TRUE(AdapterTest::SaveDocument(kernel, path));

    MIREL::RZXAImageScan adapter(&kernel);
    // Attaching also connects: the raw data is there without a separate call to Connect.
    adapter.AttachToKernel();
    ASSERT_NE(adapter.GetRawData(), nullptr);
    // The first round replaces the document that was built, the second one that was itself loaded.
    // Reset comes before each load so that no pointer into the old records survives.
    for (int reload = 0; reload < 2; ++reload) {
        adapter.Reset();
        EXPECT_EQ(adapter.GetRawData(), nullptr);
        ASSERT_TRUE(AdapterTest::LoadDocument(kernel, path));
        adapter.AttachToKernel();
        ASSERT_NE(adapter.GetRawData(), nullptr);
        EXPECT_EQ(adapter.GetRawData()[VKF::ImageScanLayout::kTemperature], 21);
        EXPECT_EQ(adapter.GetDiameterValue(0), 10.0f);
    }
}

// A block of MR50 image sub-scans built as the readers build them.
struct Block {
    // Sub-scan n goes into slot 11 + n, so number 0 sits in slot 11 and number 8 in slot 19.
    // Moving the chain hands its ownership to the root. Numbers not listed stay missing.
    explicit Block(std::initializer_list<std::uint8_t> subScans) {
        VKF::VKF_Dir* root = kernel.holder->GetDirectory();
        MIREL::RZDirBuilderBlockScan(root, kernel.library.get()).Build();
        for (const std::uint8_t n : subScans) {
            VKF::VKF_DirChain chain = VKF::MakeDirChain();
            MIREL::RZDirBuilderImagescan(chain.get(), kernel.library.get()).Build();
            root->SetSubFile(11 + n, std::move(chain));
        }
    }
    VKF::VKF_Dir* SubScan(std::uint8_t n) const { return kernel.holder->GetDirectory()->GetSubFile(11 + n); }
    // Results of a sub-scan with one entry, marked complete.
    VKF::ERDResult_Area* AddResults(std::uint8_t n, float x, float y) {
        // The mode must be on before the record is fetched; otherwise the adapter would return the
        // merged record of the whole block.
        adapter.SetSubScanMode(true);
        adapter.SelectSubScan(n);
        VKF::ERDResult_Area* results = adapter.GetAreaResultRecord();
        VKF::ResultEntry entry{};
        entry.x = x;
        entry.y = y;
        results->AddResult(entry);
        // Comes after the entry is added, because an empty record is not marked complete.
        adapter.SetResultsComplete(true);
        adapter.SetSubScanMode(false);
        return results;
    }

    // Declared before the adapter, which keeps to this kernel's address, so that it is constructed
    // first and destroyed last.
    DocumentKernel kernel;
    MIREL::RZXABlockScan adapter{&kernel};
};

TEST(RZXABlockScan, CompleteWhenEverySubScanThereIsComplete) {
    // A block without sub-scans is not complete, although no sub-scan in it is unfinished.
    Block none({});
    EXPECT_FALSE(none.adapter.AreResultsComplete());

    Block two({0, 4});
    EXPECT_FALSE(two.adapter.AreResultsComplete());
    two.AddResults(0, 10, 10);
    EXPECT_FALSE(two.adapter.AreResultsComplete());
    two.AddResults(4, 10, 10);
    EXPECT_TRUE(two.adapter.AreResultsComplete());
    EXPECT_TRUE(two.adapter.HasSubScan(4));
    EXPECT_FALSE(two.adapter.HasSubScan(5));
    // Sub-scans are numbered 0 to 8, so 9 is out of range and not merely missing.
    EXPECT_FALSE(two.adapter.HasSubScan(9));

    // Clearing the whole block empties every sub-scan and keeps the marks.
    two.adapter.ClearResults();
    two.adapter.SetSubScanMode(true);
    two.adapter.SelectSubScan(4);
    EXPECT_FALSE(two.adapter.HasResultEntries());
    EXPECT_TRUE(two.adapter.GetAreaResultRecord()->GetResults().empty());
}

TEST(RZXABlockScan, MergedResultsStandAtTheirSubScansPlace) {
    Block block({0, 5});
    // Sub-scan 5 is filled first on purpose: the merged list follows the sub-scan numbers, so the
    // entry of sub-scan 0 still comes out first.
    block.AddResults(5, 10, 20);
    block.AddResults(0, 30, 40);
    VKF::ERDResult_Area* merged = block.adapter.GetAreaResultRecord();
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->GetResults().size(), 2u);
    EXPECT_EQ(merged->GetResults()[0].x, 30.0f);
    // Sub-scan 5 is shifted by 1200 in x and 600 in y, which fits column 2, row 1 of a grid three
    // wide with a step of 600: 10 + 1200 and 20 + 600.
    EXPECT_EQ(merged->GetResults()[1].x, 1210.0f);
    EXPECT_EQ(merged->GetResults()[1].y, 620.0f);
    EXPECT_EQ(block.adapter.GetAreaResultRecord()->GetResults().size(), 2u) << "rebuilt, not added twice";

    // In sub-scan mode on a missing sub-scan there is no record.
    block.adapter.SetSubScanMode(true);
    block.adapter.SelectSubScan(3);
    EXPECT_EQ(block.adapter.GetDirectory(), nullptr);
    EXPECT_EQ(block.adapter.GetAreaResultRecord(), nullptr);
}

TEST(RZXABlockScan, SubScanSelectionAndConnection) {
    Block block({0, 2});
    // The selection is remembered while the mode is off and takes effect once the mode is switched
    // on.
    block.adapter.SelectSubScan(2);
    EXPECT_EQ(block.adapter.GetDirectory(), block.kernel.holder->GetDirectory()) << "not in sub-scan mode";
    EXPECT_EQ(block.adapter.GetRawData(), nullptr);
    block.adapter.SetSubScanMode(true);
    EXPECT_EQ(block.adapter.GetDirectory(), block.SubScan(2));
    EXPECT_EQ(block.adapter.GetRawData(),
              dynamic_cast<VKF::RDImageScan*>(RawRecord(block.SubScan(2)))->GetBlock());
    // An out-of-range number selects sub-scan 0 rather than keeping the previous choice of 2.
    block.adapter.SelectSubScan(9);
    EXPECT_EQ(block.adapter.GetSelectedSubScan(), 0);
    EXPECT_EQ(block.adapter.GetDirectory(), block.SubScan(0));
    // Calibration data belongs to the whole block, so its directory stays the root even in
    // sub-scan mode.
    EXPECT_EQ(block.adapter.GetCalibrationDirectory(), block.kernel.holder->GetDirectory());

    // Disconnecting also leaves sub-scan mode, so a later connection starts again at the root.
    block.adapter.Disconnect();
    EXPECT_FALSE(block.adapter.IsSubScanMode());
    EXPECT_EQ(block.adapter.GetRawData(), nullptr);
}

TEST(RZXABlockScan, TheMR50BlockTakesItsVersionFromTheRoot) {
    Block block({3});
    // Only the sub-scan's text is changed, so the version returned tells which directory it was
    // read from.
    dynamic_cast<VKF::XT_VERSION*>(block.SubScan(3)->FindNode(276))->SetText("sub-scan");
    MIREL::RZXABlockScanTest test(&block.kernel);
    for (MIREL::RZXAImageScanKind* adapter : {static_cast<MIREL::RZXAImageScanKind*>(&block.adapter),
                                              static_cast<MIREL::RZXAImageScanKind*>(&test)}) {
        adapter->AttachToKernel();
        EXPECT_EQ(adapter->GetVersion(), "5.6.1.2");
    }
    block.adapter.SetSubScanMode(true);
    block.adapter.SelectSubScan(3);
    test.SetSubScanMode(true);
    test.SelectSubScan(3);
    // In sub-scan mode the two classes part: the MR50 block still answers from the root, the test
    // variant from the selected sub-scan.
    EXPECT_EQ(block.adapter.GetVersion(), "5.6.1.2");
    EXPECT_EQ(test.GetVersion(), "sub-scan");
    EXPECT_STREQ(test.GetName(), "VKFAdapter.BlockScan.Test");
}

TEST(RZXABlockScan, DiameterSettingsReachEverySubScanOnceEach) {
    Block block({1, 7});
    int notices = 0;
    struct Counter : MIREL::TRZGenObserver {
        explicit Counter(int& count) : count_(count) {}
        void OnNotify(MIREL::NOTIFIER_Message&) override { ++count_; }
        int& count_;
    } counter(notices);
    block.kernel.holder->AddObserver(&counter);
    // Counting starts here, so anything raised while the observer was being added does not matter.
    notices = 0;
    block.adapter.SetDiameterIndexPair(3, 4);
    EXPECT_EQ(notices, 3) << "root and two sub-scans";
    block.adapter.SetDiameterIndexUse(true);
    for (VKF::VKF_Dir* directory :
         {block.kernel.holder->GetDirectory(), block.SubScan(1), block.SubScan(7)}) {
        const auto* index = dynamic_cast<VKF::XT_DIAMETERINDEX*>(directory->FindNode(288));
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->GetEffectiveSecondIndex(), 4);
        EXPECT_TRUE(dynamic_cast<VKF::XT_DIAMETERINDEX_USE*>(directory->FindNode(289))->IsSecondUsed());
    }

    block.adapter.SetSubScanMode(true);
    block.adapter.SelectSubScan(7);
    notices = 0;
    // In sub-scan mode the change stays with the selected directory: one notice, and sub-scan 1
    // keeps the 3 from the earlier call.
    block.adapter.SetDiameterIndexPair(5, 5);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(dynamic_cast<VKF::XT_DIAMETERINDEX*>(block.SubScan(1)->FindNode(288))->GetFirstIndex(), 3);
    EXPECT_EQ(dynamic_cast<VKF::XT_DIAMETERINDEX*>(block.SubScan(7)->FindNode(288))->GetFirstIndex(), 5);
    // The counter is destroyed before the block, so it has to be taken off the holder while both
    // still exist.
    block.kernel.holder->RemoveObserver(&counter, false);
}

} // namespace
