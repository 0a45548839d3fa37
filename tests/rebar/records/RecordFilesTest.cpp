#include "RecordTestFiles.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDRecording_Area.h"
#include "rebar/records/ERDResult_Area.h"
#include "rebar/records/ERDResult_Line.h"
#include "rebar/records/ERDSoundHolder.h"
#include "rebar/records/KnowledgeRecords.h"
#include "rebar/records/MarkerRecords.h"
#include "rebar/records/ObjectRecords.h"
#include "rebar/records/PictureRecords.h"
#include "rebar/records/RDOpaque.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanRecords.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

using RecordTest::Bytes;
using RecordTest::Pattern;
using VkfTest::ReadFileBytes;
using VkfTest::TempFolder;

template <typename Record> std::unique_ptr<VKF::ARAWDATA> FilledBlock(std::uint32_t seed) {
    auto record = std::make_unique<Record>();
    const Bytes bytes = Pattern(record->GetBlockSize(), seed);
    std::memcpy(record->GetBlock(), bytes.data(), bytes.size());
    return record;
}

std::unique_ptr<VKF::ARAWDATA> FilledQuickScan() {
    auto record = std::make_unique<VKF::RDQuickScan>();
    const Bytes block = Pattern(VKF::QuickScanLayout::kBlockSize, 5);
    std::memcpy(record->GetBlock(), block.data(), block.size());
    record->SetSampleCount(300);
    record->GetTraceHeader()[VKF::QuickScanLayout::kStartPoint] = 2;
    record->GetTraceHeader()[VKF::QuickScanLayout::kDetectedDiameter] = 4;
    for (std::size_t trace = 0; trace < 3; ++trace) {
        for (std::uint16_t i = 0; i < 300; ++i) {
            record->GetTrace(trace)[i] = static_cast<std::uint16_t>(trace * 1000 + i * 7);
        }
    }
    return record;
}

std::unique_ptr<VKF::ARAWDATA> FilledSound(std::size_t length) {
    auto record = std::make_unique<VKF::ERDSoundHolder>();
    TempFolder folder;
    const std::string path = folder.Path("clip.wav");
    Bytes clip = Pattern(length, 9);
    if (length >= 12) {
        std::memcpy(clip.data(), "RIFF", 4);
        std::memcpy(clip.data() + 8, "WAVE", 4);
    }
    VkfTest::WriteFileBytes(path, clip);
    EXPECT_TRUE(record->LoadFromFile(path.c_str()));
    return record;
}

std::unique_ptr<VKF::ARAWDATA> FilledMarkers() {
    auto record = std::make_unique<VKF::ERDMarker_Line>();
    VKF::MarkerEntry marker;
    marker.head = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    marker.text = "Rebar lap 2";
    record->AddMarker(marker);
    marker.text = "";
    record->AddMarker(marker);
    return record;
}

std::unique_ptr<VKF::ARAWDATA> FilledAreas() {
    auto record = std::make_unique<VKF::ERDRecording_Area>();
    record->AddArea({12.5f, 400.0f, 3.0f, {1, 2, 3, 4}});
    record->AddArea({599.0f, 0.0f, 0.0f, {}});
    return record;
}

std::unique_ptr<VKF::ARAWDATA> FilledAreaResults() {
    auto record = std::make_unique<VKF::ERDResult_Area>();
    record->SetDiameterName(0, "6mm");
    record->SetDiameterName(2, "10mm");
    record->SetDiameter(0, 6.0f);
    record->SetDiameter(2, 10.0f);
    record->AddResult({21.5f, 300.0f, 42.25f, 2, 4, 1, 1});
    record->AddResult({250.0f, 64.0f, 30.5f, 254, 3, 2, 2});
    return record;
}

std::unique_ptr<VKF::ARAWDATA> FilledLineResults() {
    auto record = std::make_unique<VKF::ERDResult_Line>();
    record->SetDiameterName(1, "8mm");
    record->SetDiameter(1, 8.0f);
    record->AddResult({120.0f, 35.5f, 1, 4, 0, {9, 8, 7, 6, 5}});
    record->SetLineCodes(1, 3);
    return record;
}

struct RoundTrip {
    const char* name;
    std::function<std::unique_ptr<VKF::ARAWDATA>()> make;
    std::uint16_t kind;
    std::uint16_t subIndex;
    const char* recordName;
};

const RoundTrip kRoundTrips[] = {
    {"MT40 image scan", [] { return FilledBlock<VKF::RDImageScanClassic>(1); }, 1, 0, "ImageScan.Classic"},
    {"MT40 quick scan", [] { return FilledBlock<VKF::RDQuickScanClassic>(2); }, 2, 0, "QuickScan.Classic"},
    {"MR50 image scan", [] { return FilledBlock<VKF::RDImageScan>(3); }, 4, 0, "ImageScan"},
    {"MR50 quick scan", FilledQuickScan, 5, 0, "QuickScan"},
    {"sound", [] { return FilledSound(1001); }, 1025, 1, "Sound.RAW"},
    {"image-scan thumbnail", [] { return FilledBlock<VKF::ERDThumbnail_IS>(4); }, 1026, 1,
     "Thumbnail.ImageScan"},
    {"quick-scan thumbnail", [] { return FilledBlock<VKF::ERDThumbnail_QS>(5); }, 1026, 2,
     "Thumbnail.QuickScan"},
    {"image-scan preview", [] { return FilledBlock<VKF::ERDPreview_IS>(6); }, 1027, 1, "Preview.ImageScan"},
    {"quick-scan preview", [] { return FilledBlock<VKF::ERDPreview_QS>(7); }, 1027, 2, "Preview.QuickScan"},
    {"area results", FilledAreaResults, 1028, 1, "Result.Area"},
    {"line results", FilledLineResults, 1028, 2, "Result.Line"},
    {"MT40 calibration", [] { return FilledBlock<VKF::ERDCalibration_MT40>(8); }, 1029, 1,
     "Calibration.MT40"},
    {"MR50 calibration", [] { return FilledBlock<VKF::ERDCalibration_MR50>(9); }, 1029, 2,
     "Calibration.MR50"},
    {"MT40 knowledge base", [] { return FilledBlock<VKF::ERDKnowledge_MT40>(10); }, 1030, 1,
     "Knowledge.MT40"},
    {"MR50 knowledge base", [] { return FilledBlock<VKF::ERDKnowledge_MR50>(11); }, 1030, 2,
     "Knowledge.MR50"},
    {"line markers", FilledMarkers, 1032, 2, "Marker.Line"},
    {"recording areas", FilledAreas, 1034, 1, "Recording.Area"},
};

// Written, read back through the library and written again, every record
// gives the same file: the payload survived byte for byte.
TEST(RecordFiles, EveryRecordRoundTripsByteIdentically) {
    TempFolder folder;
    for (const RoundTrip& c : kRoundTrips) {
        const std::string first = folder.Path("first.vkf");
        const std::string second = folder.Path("second.vkf");
        auto written = RecordTest::DocumentOf(c.make());
        ASSERT_TRUE(VkfTest::WriteDocument(*written, first)) << c.name;
        MIREL::RZVKFDataHolder read;
        ASSERT_TRUE(RecordTest::ReadDocument(first, read)) << c.name;
        VKF::XT_RAWDATA* records = RecordTest::RecordsOf(read);
        ASSERT_NE(records, nullptr) << c.name;
        ASSERT_EQ(records->GetRecordCount(), 1u) << c.name;
        const VKF::ARAWDATA* record = records->GetRecord(0);
        EXPECT_EQ(record->GetKind(), c.kind) << c.name;
        EXPECT_EQ(record->GetSubIndex(), c.subIndex) << c.name;
        EXPECT_STREQ(record->GetName(), c.recordName) << c.name;
        ASSERT_TRUE(VkfTest::WriteDocument(read, second)) << c.name;
        EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first)) << c.name;
    }
}

TEST(RecordFiles, ContainerRecordsReadBackTheirFields) {
    TempFolder folder;
    const std::string path = folder.Path("records.vkf");
    std::vector<std::unique_ptr<VKF::ARAWDATA>> records;
    records.push_back(FilledQuickScan());
    records.push_back(FilledAreaResults());
    records.push_back(FilledLineResults());
    records.push_back(FilledMarkers());
    records.push_back(FilledAreas());
    ASSERT_TRUE(VkfTest::WriteDocument(*RecordTest::DocumentOf(std::move(records)), path));
    MIREL::RZVKFDataHolder read;
    ASSERT_TRUE(RecordTest::ReadDocument(path, read));
    VKF::XT_RAWDATA* list = RecordTest::RecordsOf(read);
    ASSERT_EQ(list->GetRecordCount(), 5u);

    auto* quick = dynamic_cast<VKF::RDQuickScan*>(list->GetRecord(0));
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->GetSampleCount(), 300);
    EXPECT_EQ(quick->GetTrace(2)[299], 2000 + 299 * 7);
    EXPECT_EQ(quick->GetTraceHeader()[VKF::QuickScanLayout::kDetectedDiameter], 4);

    auto* area = dynamic_cast<VKF::ERDResult_Area*>(list->GetRecord(1));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetDiameterName(2), "10mm");
    EXPECT_EQ(area->GetDiameterName(1), "");
    EXPECT_EQ(area->GetDiameter(1), 10.0f); // unset
    EXPECT_EQ(area->GetDiameter(2), 10.0f);
    ASSERT_EQ(area->GetResults().size(), 2u);
    EXPECT_EQ(area->GetResults()[1].y, 64.0f);
    EXPECT_TRUE(area->IsXLineDone(1, 2));
    // The trees are rebuilt from the results read.
    EXPECT_EQ(area->FindResult(250.0f, 60.0f, 0, 105.0).cover, 31);

    auto* line = dynamic_cast<VKF::ERDResult_Line*>(list->GetRecord(2));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetDiameterName(1), "8mm");
    EXPECT_EQ(line->GetLineDiameterCode(), 1);
    EXPECT_EQ(line->GetLineCode(), 3);
    ASSERT_EQ(line->GetResults().size(), 1u);
    EXPECT_EQ(line->GetResults()[0].reserved[4], 5);

    auto* markers = dynamic_cast<VKF::ERDMarker_Line*>(list->GetRecord(3));
    ASSERT_NE(markers, nullptr);
    ASSERT_EQ(markers->GetMarkers().size(), 2u);
    EXPECT_EQ(markers->GetMarkers()[0].text, "Rebar lap 2");
    EXPECT_EQ(markers->GetMarkers()[1].head[15], 16);

    auto* areas = dynamic_cast<VKF::ERDRecording_Area*>(list->GetRecord(4));
    ASSERT_NE(areas, nullptr);
    ASSERT_EQ(areas->GetAreas().size(), 2u);
    EXPECT_EQ(areas->GetAreas()[0].extra[3], 4);
}

// Records without a payload store nothing, so reading the file back does not
// create them again.
TEST(RecordFiles, EmptyRecordsAreNotCreatedAgain) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<VKF::ARAWDATA>()> make;
    };
    const Case cases[] = {
        {"QSX classic", [] { return std::make_unique<VKF::RDQSXClassic>(); }},
        {"block scan", [] { return std::make_unique<VKF::RDBlockScan>(); }},
        {"block scan test", [] { return std::make_unique<VKF::RDBlockScanTest>(); }},
        {"object", [] { return std::make_unique<VKF::ERDObject>(); }},
        {"undefined", [] { return std::make_unique<VKF::ERDUndefined>(); }},
        {"sound of 4 bytes", [] { return FilledSound(4); }},
        {"no sound", [] { return std::make_unique<VKF::ERDSoundHolder>(); }},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.Path("empty.vkf");
        ASSERT_TRUE(VkfTest::WriteDocument(*RecordTest::DocumentOf(c.make()), path)) << c.name;
        MIREL::RZVKFDataHolder read;
        ASSERT_TRUE(RecordTest::ReadDocument(path, read)) << c.name;
        ASSERT_NE(RecordTest::RecordsOf(read), nullptr) << c.name;
        EXPECT_EQ(RecordTest::RecordsOf(read)->GetRecordCount(), 0u) << c.name;
    }
}

TEST(RecordFiles, SoundReportsWaveFormatOnlyBeyondSixteenBytes) {
    struct Case {
        std::size_t length;
        std::uint32_t format;
    };
    for (const Case c : {Case{16, 0}, Case{17, 1}, Case{5000, 1}}) {
        auto record = FilledSound(c.length);
        auto* sound = static_cast<VKF::ERDSoundHolder*>(record.get());
        EXPECT_EQ(sound->GetSound().format, c.format) << c.length;
        EXPECT_EQ(sound->GetSound().length, c.length) << c.length;
    }
}

TEST(RecordFiles, SoundSavesTheBytesItHolds) {
    TempFolder folder;
    auto record = FilledSound(777);
    auto* sound = static_cast<VKF::ERDSoundHolder*>(record.get());
    const std::string path = folder.Path("out.wav");
    ASSERT_TRUE(sound->SaveToFile(path.c_str()));
    const VKF::SoundClip clip = sound->GetSound();
    EXPECT_EQ(ReadFileBytes(path), Bytes(clip.data, clip.data + clip.length));
    EXPECT_FALSE(sound->SaveToFile(folder.Path("missing/out.wav").c_str()));
    EXPECT_FALSE(sound->LoadFromFile(folder.Path("missing.wav").c_str()));
    EXPECT_FALSE(sound->HasSound());
    EXPECT_TRUE(sound->LoadFromFile(nullptr));
    EXPECT_FALSE(sound->SaveToFile(path.c_str()));
}

TEST(RecordFiles, CalibrationDefaults) {
    VKF::ERDCalibration_MR50 mr50;
    EXPECT_EQ(mr50.Get()[VKF::ERDCalibration_MR50::kDiameterCode], 254);
    EXPECT_EQ(mr50.Get()[VKF::ERDCalibration_MR50::kCalibrated], 0);
    for (std::size_t channel = 0; channel < 7; ++channel) {
        const std::size_t at = VKF::ERDCalibration_MR50::kChannelGains + 16 * channel;
        EXPECT_EQ(VKF::RecordFields::Load<float>(mr50.Get(), at), 1.0f);
        EXPECT_EQ(VKF::RecordFields::Load<float>(mr50.Get(), at + 4), 0.0f);
        EXPECT_EQ(VKF::RecordFields::Load<float>(mr50.Get(), at + 8), 1.0f);
        EXPECT_EQ(VKF::RecordFields::Load<float>(mr50.Get(), at + 12), 0.0f);
    }
    VKF::ERDCalibration_MT40 mt40;
    EXPECT_EQ(VKF::RecordFields::Load<float>(mt40.Get(), 8 + 4 * 27), 1.0f);
    EXPECT_EQ(VKF::RecordFields::Load<std::uint16_t>(mt40.Get(), 4), 0);
}

// A big-endian stream: the records turn their fields around after the copy.
TEST(RecordFiles, BigEndianImageScanGivesTheLittleEndianDepths) {
    TempFolder folder;
    Bytes little(VKF::ImageScanClassicLayout::kSize, 0);
    Bytes big(VKF::ImageScanClassicLayout::kSize, 0);
    for (Bytes* block : {&little, &big}) {
        VkfTest::ByteBuilder depths(block == &big);
        (*block)[VKF::KnowledgeMT40::kDiameterCount] = 3;
        (*block)[VKF::KnowledgeMT40::kDepthCount] = 15;
        for (int j = 0; j < 15; ++j) {
            depths.U32(std::bit_cast<std::uint32_t>(12.5f + 6.0f * j));
        }
        std::copy(depths.Get().begin(), depths.Get().end(), block->begin() + VKF::KnowledgeMT40::kDepths);
        VkfTest::ByteBuilder samples(block == &big);
        samples.U16(399).U16(0x1234);
        std::copy(samples.Get().begin(), samples.Get().end(),
                  block->begin() + VKF::ImageScanClassicLayout::SampleOffset(7, 6, 398));
    }
    const std::string littlePath = folder.Path("little.vkf");
    const std::string bigPath = folder.Path("big.vkf");
    VkfTest::WriteFileBytes(
        littlePath, RecordTest::SingleRecordFile(1, 0, VKF::VT_UNDEFINED,
                                                 static_cast<std::uint32_t>(little.size()), little, false));
    VkfTest::WriteFileBytes(bigPath,
                            RecordTest::SingleRecordFile(1, 0, VKF::VT_UNDEFINED,
                                                         static_cast<std::uint32_t>(big.size()), big, true));
    MIREL::RZVKFDataHolder fromLittle;
    MIREL::RZVKFDataHolder fromBig;
    ASSERT_TRUE(RecordTest::ReadDocument(littlePath, fromLittle));
    ASSERT_TRUE(RecordTest::ReadDocument(bigPath, fromBig));
    auto* a = dynamic_cast<VKF::RDImageScanClassic*>(RecordTest::RecordsOf(fromLittle)->GetRecord(0));
    auto* b = dynamic_cast<VKF::RDImageScanClassic*>(RecordTest::RecordsOf(fromBig)->GetRecord(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (int j = 0; j < 15; ++j) {
        EXPECT_EQ(VKF::RecordFields::Load<float>(b->GetBlock(), VKF::KnowledgeMT40::kDepths + 4 * j),
                  12.5f + 6.0f * j);
    }
    EXPECT_EQ(VKF::RecordFields::Load<std::uint16_t>(b->GetBlock(),
                                                     VKF::ImageScanClassicLayout::SampleOffset(7, 6, 399)),
              0x1234);
    EXPECT_EQ(std::memcmp(a->GetBlock(), b->GetBlock(), a->GetBlockSize()), 0);
}

Bytes BigEndianFloats(std::initializer_list<float> values) {
    VkfTest::ByteBuilder bytes(true);
    for (const float value : values) {
        bytes.U32(std::bit_cast<std::uint32_t>(value));
    }
    return bytes.Get();
}

TEST(RecordFiles, BigEndianContainersAreTurnedAroundAfterReading) {
    using Section = RecordTest::ForgedContainer::Section;
    TempFolder folder;
    struct Case {
        const char* name;
        std::uint16_t kind;
        std::uint16_t subIndex;
        std::vector<Section> sections;
        std::function<void(VKF::ARAWDATA*)> check;
    };
    Bytes result = BigEndianFloats({21.5f, 300.0f, 42.0f});
    result.insert(result.end(), {3, 4, 1, 1});
    Bytes lineEntry = BigEndianFloats({120.0f, 35.5f});
    lineEntry.insert(lineEntry.end(), {1, 4, 0, 0, 0, 0, 0, 0});
    VkfTest::ByteBuilder header(true);
    header.U16(100).U8(1).U8(1).U8(2).U8(0).U8(0).U8(0);
    VkfTest::ByteBuilder trace(true);
    for (std::uint16_t i = 0; i < 100; ++i) {
        trace.U16(static_cast<std::uint16_t>(i * 300));
    }
    Bytes block(VKF::QuickScanLayout::kBlockSize, 0);
    block[3] = 7; // identification number 7, big-endian
    VkfTest::ByteBuilder markerHead(true);
    markerHead.U32(0x01020304).U32(0xAABBCCDD).U16(0xFFFE).U16(0).U8(1).U8(2).U8(3).U8(4);
    const Case cases[] = {
        {"area results",
         1028,
         1,
         {{false, 0, {Bytes{'6', 'm', 'm', 0}}},
          {true, 4, {BigEndianFloats({6.0f})}},
          {true, 16, {result}},
          {true, 56, {Bytes(56, 0)}},
          {true, 56, {Bytes(56, 0)}}},
         [](VKF::ARAWDATA* record) {
             auto* area = dynamic_cast<VKF::ERDResult_Area*>(record);
             ASSERT_NE(area, nullptr);
             EXPECT_EQ(area->GetDiameter(0), 6.0f);
             EXPECT_EQ(area->GetResults()[0].x, 21.5f);
             EXPECT_EQ(area->GetResults()[0].cover, 42.0f);
             EXPECT_EQ(area->GetResults()[0].diameterCode, 3);
             EXPECT_EQ(area->FindResult(21.0f, 301.0f, 1, 105.0).x, 21.5f);
         }},
        {"line results",
         1028,
         2,
         {{false, 0, {}},
          {true, 4, {BigEndianFloats({8.0f})}},
          {true, 16, {lineEntry}},
          {true, 1, {Bytes{2}}},
          {true, 1, {Bytes{5}}}},
         [](VKF::ARAWDATA* record) {
             auto* line = dynamic_cast<VKF::ERDResult_Line*>(record);
             ASSERT_NE(line, nullptr);
             EXPECT_EQ(line->GetDiameter(0), 8.0f);
             EXPECT_EQ(line->GetResults()[0].position, 120.0f);
             EXPECT_EQ(line->GetResults()[0].cover, 35.5f);
             EXPECT_EQ(line->GetLineCode(), 5);
         }},
        {"quick scan",
         5,
         0,
         {{true, 13736, {block}},
          {true, 8, {header.Get()}},
          {false, 0, {trace.Get(), trace.Get(), trace.Get()}}},
         [](VKF::ARAWDATA* record) {
             auto* quick = dynamic_cast<VKF::RDQuickScan*>(record);
             ASSERT_NE(quick, nullptr);
             EXPECT_EQ(quick->GetSampleCount(), 100);
             EXPECT_EQ(VKF::RecordFields::Load<std::uint16_t>(quick->GetBlock(), 2), 7);
             EXPECT_EQ(quick->GetTrace(1)[99], 99 * 300);
             EXPECT_EQ(quick->GetTraceCapacity(1), 512u);
         }},
        {"markers",
         1032,
         1,
         {{true, 16, {markerHead.Get()}}, {false, 0, {Bytes{'N', 'o', 'r', 't', 'h', 0}}}},
         [](VKF::ARAWDATA* record) {
             auto* markers = dynamic_cast<VKF::ERDMarker_Generic*>(record);
             ASSERT_NE(markers, nullptr);
             const auto& head = markers->GetMarkers()[0].head;
             EXPECT_EQ(VKF::RecordFields::Load<std::uint32_t>(head.data(), 0), 0x01020304u);
             EXPECT_EQ(VKF::RecordFields::Load<std::uint32_t>(head.data(), 4), 0xAABBCCDDu);
             EXPECT_EQ(VKF::RecordFields::Load<std::int32_t>(head.data(), 8), -2); // widened with its sign
             EXPECT_EQ(head[12], 1);
             EXPECT_EQ(markers->GetMarkers()[0].text, "North");
         }},
        {"recording areas",
         1034,
         1,
         {{true, 16, {[] {
               Bytes area = BigEndianFloats({100.0f, 200.0f, 5.0f});
               area.insert(area.end(), {9, 9, 9, 9});
               return area;
           }()}}},
         [](VKF::ARAWDATA* record) {
             auto* areas = dynamic_cast<VKF::ERDRecording_Area*>(record);
             ASSERT_NE(areas, nullptr);
             EXPECT_EQ(areas->GetAreas()[0].y, 200.0f);
             EXPECT_EQ(areas->GetAreas()[0].extent, 5.0f);
             EXPECT_EQ(areas->GetAreas()[0].extra[0], 9);
         }},
    };
    for (const Case& c : cases) {
        const Bytes container = RecordTest::ContainerBytes(c.sections, true);
        const std::string path = folder.Path("big.vkf");
        VkfTest::WriteFileBytes(path, RecordTest::SingleRecordFile(
                                          c.kind, c.subIndex, VKF::VT_VARCONTAINER,
                                          static_cast<std::uint32_t>(container.size()), container, true));
        MIREL::RZVKFDataHolder read;
        ASSERT_TRUE(RecordTest::ReadDocument(path, read)) << c.name;
        ASSERT_EQ(RecordTest::RecordsOf(read)->GetRecordCount(), 1u) << c.name;
        SCOPED_TRACE(c.name);
        c.check(RecordTest::RecordsOf(read)->GetRecord(0));
    }
}

// Kinds this program does not know are kept and written back as they came.
TEST(RecordFiles, UnknownKindsAreWrittenBackUnchanged) {
    using Section = RecordTest::ForgedContainer::Section;
    TempFolder folder;
    std::vector<std::unique_ptr<VKF::ARAWDATA>> records;
    records.push_back(
        std::make_unique<RecordTest::ForgedValue>(2000, 1, VKF::VT_UNDEFINED, 11, Pattern(11, 1)));
    records.push_back(std::make_unique<RecordTest::ForgedValue>(1024, 0, VKF::VT_LONG, 3, Pattern(12, 2)));
    records.push_back(
        std::make_unique<RecordTest::ForgedValue>(1031, 0, VKF::VT_ASCII, 5, Bytes{'h', 'e', 'l', 'l', 'o'}));
    records.push_back(std::make_unique<RecordTest::ForgedValue>(1026, 3, VKF::VT_DOUBLE, 2, Pattern(16, 3)));
    records.push_back(std::make_unique<RecordTest::ForgedValue>(9, 0, VKF::VT_SSHORT, 3, Pattern(6, 4)));
    records.push_back(std::make_unique<RecordTest::ForgedContainer>(
        3000, 7,
        std::vector<Section>{{true, 6, {Pattern(6, 5), Pattern(6, 6)}},
                             {false, 0, {Pattern(5, 7)}},
                             {true, 9, {}},
                             {false, 0, {Bytes{}, Pattern(1, 8)}}}));
    const std::string first = folder.Path("first.vkf");
    const std::string second = folder.Path("second.vkf");
    ASSERT_TRUE(VkfTest::WriteDocument(*RecordTest::DocumentOf(std::move(records)), first));
    MIREL::RZVKFDataHolder read;
    ASSERT_TRUE(RecordTest::ReadDocument(first, read));
    VKF::XT_RAWDATA* list = RecordTest::RecordsOf(read);
    ASSERT_EQ(list->GetRecordCount(), 6u);
    auto* container = dynamic_cast<VKF::RDOpaque*>(list->GetRecord(5));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetKind(), 3000);
    EXPECT_EQ(container->GetSubIndex(), 7);
    EXPECT_EQ(container->GetValueType(), VKF::VT_VARCONTAINER);
    ASSERT_TRUE(VkfTest::WriteDocument(read, second));
    EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));
}

// The independent struct-based reader accepts a document of every record.
TEST(RecordFiles, PythonReaderParsesEveryRecord) {
    TempFolder folder;
    const std::string path = folder.Path("all.vkf");
    std::vector<std::unique_ptr<VKF::ARAWDATA>> records;
    for (const RoundTrip& c : kRoundTrips) {
        records.push_back(c.make());
    }
    ASSERT_TRUE(VkfTest::WriteDocument(*RecordTest::DocumentOf(std::move(records)), path));
    const std::string command = std::string(KD_PYTHON) + " '" + KdTest::SourcePath("tools/vkf_dump.py") +
                                "' '" + path + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
