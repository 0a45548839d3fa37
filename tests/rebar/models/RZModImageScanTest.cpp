/*
 * Checks the image-scan models against a document whose records the tests also change directly,
 * through the adapter or through raw bytes of the scan record. The model keeps its own copies of
 * results and areas, which its getters refill from the document, so several tests turn on whether
 * a getter ran before or after a change. The knowledge-base tests write fields at their layout
 * offsets and read them back as text or numbers, including fields filled to the last byte. Values
 * of 254, an empty text or 10.0 mark an answer for which there was no data.
 */
#include "rebar/models/RZModImageScan.h"
#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "tests/rebar/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>

// The image-scan models: the two bar layers, depth cut, results, areas and
// the knowledge-base readings of the two device lines.
namespace {

using ImageDocument =
    ModelTest::Document<MIREL::RZDirBuilderImagescan, MIREL::RZXAImageScan, MIREL::RZModImageScan>;
using ClassicDocument = ModelTest::Document<MIREL::RZDirBuilderClassicImagescan, MIREL::RZXAImageScanClassic,
                                            MIREL::RZModImageScanClassic>;

// The pointer leads into the adapter's live data, so a test can set up or damage the knowledge
// base in place.
std::uint8_t* KnowledgeOf(ImageDocument& document) {
    return document.adapter->GetRawData() + VKF::ImageScanLayout::kKnowledgeBase;
}

// Puts the device's own serial number into the root directory, apart from the serial field in the
// scan data. The directory takes over the node.
void SetDeviceSerial(MIREL::RZKernel& kernel, const std::string& serial) {
    auto node = std::make_unique<VKF::XT_DEVICE_SERIALNUM>();
    node->SetText(serial);
    kernel.GetDataHolder()->GetDirectory()->InsertNode(std::move(node), true);
}

TEST(RZModImageScan, TheEffectiveIndexOfALayerFollowsItsUseFlag) {
    ImageDocument document;
    document.model->SetDiameterIndexes(1, 2);
    EXPECT_EQ(document.model->GetDiameterIndexX(), 1);
    EXPECT_EQ(document.model->GetDiameterIndexY(), 2);
    EXPECT_FALSE(document.model->GetDiameterUseX()) << "storing indexes sets no use flag";
    EXPECT_FALSE(document.model->GetDiameterUseY());
    // While its flag is off, a layer uses the detected index and not the stored 1.
    EXPECT_EQ(document.model->GetEffectiveDiameterIndexX(), document.model->GetDetectedDiameterIndex());

    document.ui.changes = 0;
    document.model->SetDiameterUseX(true);
    EXPECT_EQ(document.ui.changes, 2);
    EXPECT_EQ(document.model->GetEffectiveDiameterIndexX(), 1);
    // The flags are separate: switching layer X on leaves layer Y with the detected index.
    EXPECT_EQ(document.model->GetEffectiveDiameterIndexY(), document.model->GetDetectedDiameterIndex());
}

TEST(RZModImageScan, ADepthCutOfZeroOrLessIsHidden) {
    ImageDocument document;
    const struct {
        float depth;
        bool shown;
        // A negative depth is not kept: -5 hides the cut and reads back as 0.
        float read;
    } cases[] = {{30.0f, true, 30.0f}, {0.0f, false, 0.0f}, {-5.0f, false, 0.0f}};
    for (const auto& c : cases) {
        document.model->SetDepthCut(c.depth);
        EXPECT_EQ(document.model->IsDepthCutShown(), c.shown) << c.depth;
        EXPECT_EQ(document.model->GetDepthCut(), c.read) << c.depth;
    }
    // With no adapter the depth has nowhere to go, and the model does not remember it.
    MIREL::RZModImageScan bare;
    bare.SetDepthCut(30.0f);
    EXPECT_EQ(bare.GetDepthCut(), 0.0f);
}

TEST(RZModImageScan, ResultsAtTheCursorAndInTheList) {
    ImageDocument document;
    EXPECT_EQ(document.model->GetResultAtCursor().diameterCode, 254) << "no bars";

    VKF::ResultEntry bar;
    bar.x = 100.0f;
    bar.y = 200.0f;
    bar.cover = 31.6f;
    bar.diameterCode = 3;
    bar.direction = 1;
    document.adapter->GetAreaResultRecord()->AddResult(bar);
    // The cursor is 10 off in x and 5 off in y, so a bar is found near its position and not just
    // exactly on it.
    document.model->SetCursor(110, 205);
    const VKF::FoundResult& found = document.model->GetResultAtCursor();
    EXPECT_EQ(found.diameterCode, 3);
    // The cover is rounded here, 31.6 to 32, unlike the calibrated cover, which is cut.
    EXPECT_EQ(found.cover, 32);
    document.model->SetCursor(400, 500);
    EXPECT_EQ(document.model->GetResultAtCursor().diameterCode, 254) << "far from the bar";

    // The reference leads to the model's own list. Clearing the record leaves that list at one
    // entry until the next GetResults call refills it.
    const std::vector<VKF::ResultEntry>& results = document.model->GetResults();
    ASSERT_EQ(results.size(), 1u);
    document.adapter->GetAreaResultRecord()->ClearResults();
    EXPECT_EQ(results.size(), 1u) << "a copy, not the record's list";
    EXPECT_TRUE(document.model->GetResults().empty());
}

TEST(RZModImageScan, AreasChangeCopyAndDocumentTogether) {
    ImageDocument document;
    VKF::ERDRecording_Area* record = document.adapter->GetRecordingRecord();
    record->AddArea({10.0f, 20.0f, 5.0f, {}});
    document.ui.changes = 0;
    // The area went straight into the record and nobody has called GetAreas yet, so the model's
    // list is still empty. Removal looks at that list first and stops, leaving the document's area
    // alone.
    document.model->RemoveLastArea();
    EXPECT_EQ(record->GetAreas().size(), 1u) << "the model's empty list leaves the document";
    EXPECT_EQ(document.ui.changes, 0);

    // This read is also what loads the area into the model; from here on, adding and removing
    // change both sides.
    ASSERT_EQ(document.model->GetAreas().size(), 1u);
    document.model->AddArea({50.0f, 60.0f, 1.0f, {}});
    EXPECT_EQ(record->GetAreas().size(), 2u);
    document.model->RemoveLastArea();
    EXPECT_EQ(record->GetAreas().size(), 1u);

    // The record refuses an area outside the scan; the model keeps it until
    // the next refill.
    document.ui.changes = 0;
    // At x = 700 the area lies outside the scan. The model still sends its message, but the refill
    // in GetAreas brings back the record's single area.
    document.model->AddArea({700.0f, 60.0f, 1.0f, {}});
    EXPECT_EQ(document.ui.changes, 1);
    EXPECT_EQ(record->GetAreas().size(), 1u);
    EXPECT_EQ(document.model->GetAreas().size(), 1u);

    document.model->ClearAreas();
    EXPECT_TRUE(record->GetAreas().empty());
}

TEST(RZModImageScan, AnEmptySerialFieldFallsBackToTheDeviceSerial) {
    ImageDocument document;
    // The serial field of a newly built scan is empty, so the device's number answers.
    SetDeviceSerial(document.kernel, "DEV-42");
    EXPECT_EQ(document.model->GetScannerSerialNumber(), "DEV-42");
    EXPECT_EQ(document.model->GetScannerSerialNumberW(), u"DEV-42");

    // Nine characters fill the field without a NUL; the next byte is not read.
    std::memcpy(KnowledgeOf(document) + VKF::KnowledgeMR50::kSerialNumber, "123456789XYZ", 12);
    // Once the scan has a serial number of its own, it takes precedence over DEV-42.
    EXPECT_EQ(document.model->GetScannerSerialNumber(), "123456789");
}

TEST(RZModImageScan, TheClassicSerialIsInTheScanRecord) {
    ClassicDocument document;
    SetDeviceSerial(document.kernel, "DEV-7");
    EXPECT_EQ(document.model->GetScannerSerialNumber(), "DEV-7");
    std::memcpy(document.adapter->GetRawData() + VKF::ImageScanClassicLayout::kSerialNumber, "O-12345X", 8);
    // Eight characters were written, but the serial number read back has seven, so the X does not
    // appear.
    EXPECT_EQ(document.model->GetScannerSerialNumberW(), u"O-12345");
    EXPECT_STREQ(document.model->GetName(), "Model.ImageScan.Classic");
}

TEST(RZModImageScan, DiametersComeFromTheKnowledgeBaseWithinItsCount) {
    ImageDocument document;
    std::uint8_t* knowledge = KnowledgeOf(document);
    knowledge[VKF::KnowledgeMR50::kDiameterCount] = 3;
    // Names are 8 bytes apart and diameter values 4, so entry 2 starts at offset 16 in one table
    // and at 8 in the other.
    std::memcpy(knowledge + VKF::KnowledgeMR50::kDiameterNames + 16, "D12", 4);
    VKF::RecordFields::Store(knowledge, VKF::KnowledgeMR50::kDiameters + 8, 12.0f);
    // Nine bytes are eight letters and the NUL that ends the text before the field is full.
    std::memcpy(knowledge + VKF::KnowledgeMR50::kName, "Standard", 9);
    std::memcpy(knowledge + VKF::KnowledgeMR50::kLabel, "Concrete", 9);

    EXPECT_EQ(document.model->GetDiameterCount(), 3);
    EXPECT_EQ(document.model->GetDiameterName(2), "D12");
    EXPECT_EQ(document.model->GetDiameterNameW(2), u"D12");
    EXPECT_EQ(document.model->GetDiameterValue(2), 12.0f);
    EXPECT_EQ(document.model->GetDiameterName(3), "") << "index = count";
    EXPECT_EQ(document.model->GetDiameterValue(3), 10.0f);
    EXPECT_EQ(document.model->GetKnowledgeBaseName(), "Standard");
    EXPECT_EQ(document.model->GetKnowledgeBaseLabelW(), u"Concrete");
}

TEST(RZModImageScan, ADamagedKnowledgeBaseGivesCutTexts) {
    ImageDocument document;
    std::uint8_t* knowledge = KnowledgeOf(document);
    std::memset(knowledge + VKF::KnowledgeMR50::kName, 'N', 16);
    std::memset(knowledge + VKF::KnowledgeMR50::kLabel, 'L', 16);
    // The stored count is not trusted beyond the table: 200 is read as 12, which also bounds the
    // indexes accepted below.
    knowledge[VKF::KnowledgeMR50::kDiameterCount] = 200;
    // Twelve names of 8 bytes take 96, and 4 more bytes after them are overwritten as well. No
    // name has a NUL, so each must be cut at 8 characters instead of running into the next.
    std::memset(knowledge + VKF::KnowledgeMR50::kDiameterNames, 'd', 12 * 8 + 4);

    EXPECT_EQ(document.model->GetDiameterCount(), 12);
    for (std::uint8_t i = 0; i < 12; ++i) {
        EXPECT_EQ(document.model->GetDiameterName(i), "dddddddd") << int(i);
    }
    EXPECT_EQ(document.model->GetDiameterName(12), "");
    EXPECT_EQ(document.model->GetKnowledgeBaseName(), std::string(16, 'N'));
    EXPECT_EQ(document.model->GetKnowledgeBaseLabel(), std::string(16, 'L'));
}

TEST(RZModImageScan, ResetForgetsCursorListsAndLinks) {
    ImageDocument document;
    document.model->SetCursor(3, 4);
    document.model->SetFullAnalysis(true);
    document.model->Reset();
    EXPECT_EQ(document.model->GetCursorX(), 0u);
    EXPECT_FALSE(document.model->IsFullAnalysis());
    // Reset also drops the link to the adapter, so the model answers as if it had no document.
    EXPECT_EQ(document.model->GetDiameterIndexX(), 254) << "no adapter link";
    // The kernel itself is not forgotten. Attaching again restores the links, and indexes can be
    // stored as before.
    document.model->AttachToKernel();
    document.model->SetDiameterIndexes(0, 1);
    EXPECT_EQ(document.model->GetDiameterIndexY(), 1);
}

} // namespace
