#include "rebar/models/RZModQuickScan.h"
#include "rebar/adapters/RZXAQuickScan.h"
#include "rebar/kernel/IStatusHolder.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_QS_TRIGGER.h"
#include "tests/rebar/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>

// The quick-scan models: result counts, trigger and cut-off, the diameter
// index, the zoom window and the scanner serial number.
namespace {

using QuickDocument =
    ModelTest::Document<MIREL::RZDirBuilderQuickScan, MIREL::RZXAQuickScan, MIREL::RZModQuickScan>;
using ClassicDocument = ModelTest::Document<MIREL::RZDirBuilderClassicQuickScan, MIREL::RZXAQuickScanClassic,
                                            MIREL::RZModQuickScanClassic>;

// Bars in these tests differ in cover, by which the counts are sorted; position is a parameter but
// is 100 in each use.
VKF::LineResultEntry Bar(float position, float cover) {
    VKF::LineResultEntry entry;
    entry.position = position;
    entry.cover = cover;
    entry.diameterCode = 2;
    entry.state = 4;
    return entry;
}

TEST(RZModQuickScan, ResultCountsSumTheClassesUpToTheLast) {
    QuickDocument document(true);
    EXPECT_EQ(document.model->GetResultCountUpTo(150), 0u) << "nothing counted";

    VKF::ERDResult_Line* record = document.adapter->GetLineResultRecord();
    // Classes are whole numbers of cover, so 25.0 and 25.2 share class 25. Up to 25 there are
    // three bars, up to 24 only the one at 12, and up to 11 none.
    for (const float cover : {12.0f, 25.0f, 25.2f, 60.0f}) {
        record->AddResult(Bar(100.0f, cover));
    }
    EXPECT_EQ(document.model->GetResultCountUpTo(150), 4u);
    // Limits past the last class are harmless: 99 and 150 give the same total.
    EXPECT_EQ(document.model->GetResultCountUpTo(99), 4u);
    EXPECT_EQ(document.model->GetResultCountUpTo(25), 3u);
    EXPECT_EQ(document.model->GetResultCountUpTo(11), 0u);
    EXPECT_EQ(document.model->GetStoredResultCountUpTo(150), 4u);
    EXPECT_EQ(document.model->GetStoredResultCountUpTo(24), 1u);

    record->ClearResults();
    // The two counters part here. The stored one still reports the four bars of the statistics
    // kept in the record, while the other counts the present results and finds none. The stored
    // one is read first, before the call that counts anew.
    EXPECT_EQ(document.model->GetStoredResultCountUpTo(150), 4u)
        << "the stored statistics are not recomputed";
    EXPECT_EQ(document.model->GetResultCountUpTo(150), 0u);
}

TEST(RZModQuickScan, StatisticsUseAtMostTheLargestOverlayAndNoCutoffOf255) {
    QuickDocument document(true);
    document.adapter->GetLineResultRecord()->AddResult(Bar(100.0f, 40.0f));
    document.model->SetOverlay(200);
    // An overlay of 200 is lowered to 120. A cut-off of 300 is not lowered to a limit but passed
    // on as 0, which selects the default.
    document.model->SetCutoffValue(300);
    const VKF::LineStatistics& statistics = document.model->GetLineStatistics();
    EXPECT_EQ(statistics.overlay, 120);
    EXPECT_EQ(statistics.cutoff, VKF::LineResults::kDefaultCutoff) << "cut-off 0 asks for the default";
    EXPECT_EQ(statistics.count, 1u);

    // Values within range go through unchanged, which shows that the first pair was limited and
    // not ignored.
    document.model->SetOverlay(50);
    document.model->SetCutoffValue(30);
    EXPECT_EQ(document.model->GetLineStatistics().overlay, 50);
    EXPECT_EQ(document.model->GetLineStatistics().cutoff, 30);
}

TEST(RZModQuickScan, TriggerComponentsArePackedUnderFF) {
    QuickDocument document(true);
    document.model->SetTriggerComponents(10, 20, 30);
    // The first component sits in the lowest byte: 10, 20 and 30 are 0A, 14 and 1E, read from the
    // right, with FF on top as the mark of a packed value.
    EXPECT_EQ(document.adapter->GetTriggerRaw(), 0xFF1E140Au);
    EXPECT_EQ(document.model->GetTriggerValue(), 10u);
    EXPECT_EQ(document.model->GetTriggerComponent3(), 30);
    EXPECT_EQ(document.model->GetTriggerComponent2(), 20);

    document.model->SetTriggerComponent2(99);
    // Only the second byte changes, from 14 to 63, which is 99; its neighbours and the FF mark
    // stay.
    EXPECT_EQ(document.adapter->GetTriggerRaw(), 0xFF1E630Au);
    EXPECT_EQ(document.model->GetTriggerComponent2(), 99);

    // Without FF on top the word is a plain value. Its top byte 12 is removed, so a plain value
    // cannot be mistaken for a packed one.
    document.model->SetTriggerValue(0x12000050);
    EXPECT_EQ(document.model->GetTriggerValue(), 0x50u) << "the top byte is dropped";
    EXPECT_EQ(document.model->GetTriggerComponent3(), 0x50) << "a plain value answers for every component";
}

TEST(RZModQuickScan, SwitchingOnAgainRestoresTheValue) {
    QuickDocument document(true);
    document.model->SetTriggerValue(70);
    document.model->SetTriggerOn(false);
    // The off mark replaces the 70 in the document, so the model has to remember the value for
    // switching on again.
    EXPECT_EQ(document.adapter->GetTriggerRaw(), MIREL::RZXAQuickScanGeneric::kOff);
    EXPECT_FALSE(document.model->IsTriggerOn());
    document.model->SetTriggerOn(true);
    EXPECT_EQ(document.adapter->GetTriggerRaw(), 70u);
    EXPECT_TRUE(document.model->IsTriggerOn());

    document.model->SetCutoffValue(40);
    document.model->SetCutoffOn(false);
    EXPECT_EQ(document.adapter->GetCutoff(), MIREL::RZXAQuickScanGeneric::kOff);
    document.model->SetCutoffOn(true);
    EXPECT_EQ(document.adapter->GetCutoff(), 40u);

    // A new model reads what the document holds.
    MIREL::RZModQuickScan reread(&document.kernel);
    // The second model was not told the 40; it can only have come from the document, so the
    // cut-off must be on again there before the model is created.
    EXPECT_EQ(reread.GetCutoffValue(), 40u);
    EXPECT_TRUE(reread.IsCutoffOn());
}

TEST(RZModQuickScan, ANewDiameterIndexDropsTheResultsAndTheSameKeepsThem) {
    QuickDocument document(true);
    // The count must be raised first, or index 1 would be past the end and stored as none.
    document.adapter
        ->GetRawData()[VKF::ImageScanLayout::kKnowledgeBase + VKF::KnowledgeMR50::kDiameterCount] = 3;
    VKF::ERDResult_Line* record = document.adapter->GetLineResultRecord();
    record->AddResult(Bar(100.0f, 40.0f));

    // Setting the present index again must be without effect: the results stay and the processing
    // is not told.
    document.model->SetDiameterIndex(document.model->GetDiameterIndex());
    EXPECT_EQ(record->GetResults().size(), 1u);
    EXPECT_TRUE(document.quickProcessing->indexes.empty());

    document.model->SetDiameterIndex(1);
    EXPECT_EQ(document.model->GetDiameterIndex(), 1);
    // The old results were found for another diameter, so they go, and the processing receives the
    // new index once.
    EXPECT_TRUE(record->GetResults().empty());
    EXPECT_EQ(document.quickProcessing->indexes, std::vector<std::uint8_t>{1});

    MIREL::RZModQuickScan bare;
    // The generic model answers 254 in the same situation.
    EXPECT_EQ(bare.GetDiameterIndex(), 2) << "a quick scan's default";
}

TEST(RZModQuickScan, TheUseFlagPassesTheEffectiveIndexOn) {
    QuickDocument document(true);
    document.adapter
        ->GetRawData()[VKF::ImageScanLayout::kKnowledgeBase + VKF::KnowledgeMR50::kDiameterCount] = 3;
    document.model->SetDiameterIndex(0);
    VKF::ERDResult_Line* record = document.adapter->GetLineResultRecord();
    record->AddResult(Bar(100.0f, 40.0f));
    // Storing index 0 may already have reached the processing, so the log is emptied to leave just
    // the effect of the flag.
    document.quickProcessing->indexes.clear();

    // The stored index does not change here, but the one in effect does, from the index used
    // without the flag to 0. That is enough to pass it on and drop the results.
    document.model->SetDiameterIndexUse(true);
    EXPECT_EQ(document.model->GetEffectiveDiameterIndex(), 0);
    EXPECT_EQ(document.quickProcessing->indexes, std::vector<std::uint8_t>{0});
    EXPECT_TRUE(record->GetResults().empty()) << "the effective index changed";
}

TEST(RZModQuickScan, AReversedLineMirrorsTheFreeWindow) {
    QuickDocument document(true);
    document.quickProcessing->length = 1000;
    document.quickDisplay->SetZoomMode(2);
    document.quickDisplay->SetFreeZoomWidth(100.0f);

    document.model->SetWindowStart(50.0f);
    EXPECT_EQ(document.quickDisplay->GetFreeZoomStart(), 50.0f) << "forward line";

    document.quickProcessing->reversed = true;
    document.model->SetWindowStart(50.0f);
    // The start is counted from the other end of the line: 1000 - 50 - 100 = 850, the line length
    // less the start and the window width.
    EXPECT_EQ(document.quickDisplay->GetFreeZoomStart(), 850.0f);
    // The window covers 850 to 950. On a reversed line its end at 950 is what the user sees as the
    // start, so widening to 200 moves the stored start back to 750.
    document.model->SetWindowWidth(200.0f);
    EXPECT_EQ(document.quickDisplay->GetFreeZoomStart(), 750.0f) << "the far end stays";
    EXPECT_EQ(document.quickDisplay->GetFreeZoomWidth(), 200.0f);
}

TEST(RZModQuickScan, ZoomSettersCopyTheDisplaysValuesIntoTheStatus) {
    QuickDocument document(true);
    MIREL::IStatusHolder* status = document.kernel.GetStatusHolder();
    document.model->SetZoomed(true);
    document.model->SetZoomLevel(3);
    document.model->SetZoomPosition(5);
    EXPECT_TRUE(status->GetQuickScanZoomFlag());
    EXPECT_EQ(status->GetOptionB(), 3);
    EXPECT_EQ(status->GetOptionC(), 5);
    document.model->SetCursorPosition(77);
    EXPECT_EQ(status->GetCursorX(), 77);
    // The cursor is read from the status holder and not from a copy in the model, so a change made
    // there directly is seen.
    status->SetCursorX(12);
    EXPECT_EQ(document.model->GetCursorPosition(), 12u);
}

TEST(RZModQuickScan, SerialNumbersOfBothLines) {
    QuickDocument mr50(true);
    // The nine characters fill the MR50 field without a NUL.
    std::memcpy(mr50.adapter->GetRawData() + VKF::ImageScanLayout::kKnowledgeBase +
                    VKF::KnowledgeMR50::kSerialNumber,
                "Q12345678", 9);
    EXPECT_EQ(mr50.model->GetScannerSerialNumberW(), u"Q12345678");
    EXPECT_STREQ(mr50.model->GetName(), "Model.QuickScan.MR50");

    ClassicDocument classic(true);
    // The classic line has its serial number in the scan record itself, at an offset of its own,
    // and here the eighth byte is the NUL.
    std::memcpy(classic.adapter->GetRawData() + VKF::QuickScanClassicLayout::kSerialNumber, "O-54321", 8);
    EXPECT_EQ(classic.model->GetScannerSerialNumber(), "O-54321");
    EXPECT_STREQ(classic.model->GetName(), "Model.QuickScan.Classic");
}

} // namespace
