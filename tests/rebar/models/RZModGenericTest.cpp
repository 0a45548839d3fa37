/*
 * Checks the generic model from both ends: what it answers with no kernel behind it, and what its
 * setters leave in the document, the status holder and the change counter of the fixture. Values
 * set through the model are read back through the model, the adapter or an external dump of the
 * written file, so a conversion error on one side cannot hide behind the same error on the other.
 * The image-scan document joins in where a knowledge base is needed, because the generic model has
 * a diameter count of 0. Tests that count messages first set the counter to zero.
 */
#include "rebar/models/RZModGeneric.h"
#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/kernel/IStatusHolder.h"
#include "rebar/models/RZModImageScan.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/records/ERDSoundHolder.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "tests/rebar/models/ModelFixture.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

// The generic model: defaults without partners, the three text layers, the
// diameter index, calibration, markers, sound and its change messages.
namespace {

using GenericDocument =
    ModelTest::Document<MIREL::RZDirBuilderGeneric, MIREL::RZXAGeneric, MIREL::RZModGeneric>;
using ImageDocument =
    ModelTest::Document<MIREL::RZDirBuilderImagescan, MIREL::RZXAImageScan, MIREL::RZModImageScan>;
using VkfTest::TempFolder;

// The default is noon on 1 January 2002. Every field is compared, so one left over from the
// caller's value is noticed.
void ExpectDefaultDate(const MIREL::RZDateTime& date) {
    EXPECT_EQ(date.year, 2002);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 1);
    EXPECT_EQ(date.hour, 12);
    EXPECT_EQ(date.minute, 0);
    EXPECT_EQ(date.second, 0);
    EXPECT_EQ(date.reserved, 0u);
}

TEST(RZModGeneric, WithoutPartnersEveryAnswerIsNeutral) {
    MIREL::RZModGeneric model;
    // Each field starts with a value other than its default, which proves that the model
    // overwrites the whole structure.
    MIREL::RZDateTime date{2020, 5, 6, 7, 8, 9, 3};
    model.GetDateTime(date);
    ExpectDefaultDate(date);
    EXPECT_EQ(model.GetLocation(), "");
    // 254 stands for no diameter index, and 10.0 is the diameter given when there is no table to
    // read it from.
    EXPECT_EQ(model.GetDiameterIndex(), 254);
    EXPECT_EQ(model.GetDiameterValue(0), 10.0f);
    EXPECT_EQ(model.GetCalibratedDiameterCode(), 254);
    EXPECT_EQ(model.GetDisplayOption(), 1);
    EXPECT_EQ(model.GetDisplayBitmap(), nullptr);
    EXPECT_FALSE(model.LoadSound(nullptr));
    EXPECT_STREQ(model.GetName(), "Model.Generic");
}

TEST(RZModGeneric, ADocumentWithoutDateGivesTheDefaultDate) {
    GenericDocument document;
    VKF::VKF_Dir* root = document.kernel.GetDataHolder()->GetDirectory();
    // The node is removed only if the builder made one, so the test does not depend on the
    // skeleton's contents.
    if (VKF::VKF_Node* date = root->FindNode(279)) {
        root->RemoveNode(date, true);
    }
    MIREL::RZDateTime date{2020, 5, 6, 7, 8, 9, 3};
    document.model->GetDateTime(date);
    ExpectDefaultDate(date);
}

TEST(RZModGeneric, AnIndexPastTheDiameterCountStoresNone) {
    GenericDocument generic;
    // With a count of 0 even index 0 is past the end. 253 is the last value below the code for
    // none.
    for (const std::uint8_t index : {0, 1, 11, 253}) {
        generic.model->SetDiameterIndex(index);
        EXPECT_EQ(generic.model->GetDiameterIndex(), 254) << "the generic count is 0, index " << int(index);
    }

    ImageDocument image;
    image.adapter->GetRawData()[VKF::ImageScanLayout::kKnowledgeBase + VKF::KnowledgeMR50::kDiameterCount] =
        3;
    // A count of 3 allows 0 to 2. Index 3 is refused by storing none, not by keeping the 2 set
    // just before.
    image.model->SetDiameterIndex(2);
    EXPECT_EQ(image.model->GetDiameterIndex(), 2);
    image.model->SetDiameterIndex(3);
    EXPECT_EQ(image.model->GetDiameterIndex(), 254);
}

TEST(RZModGeneric, CalibrationIsUsedAndResetOnlyOnce) {
    GenericDocument document;
    using Layout = VKF::ERDCalibration_MR50;
    std::uint8_t record[Layout::kSize] = {};
    record[Layout::kCalibrated] = 1;
    record[Layout::kDiameterCode] = 3;
    record[Layout::kDirection] = 2;
    const float cover = 25.75f;
    // The cover is copied bytewise because its place in the byte array need not be aligned for a
    // float.
    std::memcpy(record + Layout::kCover, &cover, sizeof cover);
    document.adapter->SetCalibration(record);
    // The calibration is now stored but not in use, the state in which a reset has nothing to do.
    // Both adapter calls may send messages, so the counter is cleared after them.
    document.adapter->SetCalibrationUse(false);
    document.ui.changes = 0;
    document.model->ResetCalibration();
    EXPECT_TRUE(document.analysis->calls.empty()) << "not in use: nothing to reset";
    EXPECT_EQ(document.ui.changes, 0);

    document.model->UseCalibration();
    ASSERT_TRUE(document.model->IsCalibrationUsed());
    EXPECT_EQ(document.analysis->calls, std::vector<std::string>{"used"});
    EXPECT_EQ(document.model->GetCalibratedDiameterCode(), 3);
    // The cover loses its fraction: 25.75 reads as 25, not 26.
    EXPECT_EQ(document.model->GetCalibratedCover(), 25);
    EXPECT_EQ(document.model->GetCalibrationByte(), 2);
    const int changes = document.ui.changes;
    EXPECT_GT(changes, 0);

    // A second call must neither start the analysis again nor send a message, so the log and the
    // counter stay as they were.
    document.model->UseCalibration();
    EXPECT_EQ(document.analysis->calls, std::vector<std::string>{"used"}) << "already in use";
    EXPECT_EQ(document.ui.changes, changes);

    document.model->ResetCalibration();
    EXPECT_FALSE(document.model->IsCalibrationUsed());
    EXPECT_EQ(document.analysis->calls, (std::vector<std::string>{"used", "reset"}));
}

TEST(RZModGeneric, LatinOneGettersShareOneBuffer) {
    GenericDocument document;
    document.model->SetLocation("Bern");
    document.model->SetOperator("Anna");
    // References are taken on purpose, since copies would hide the sharing. A caller that needs
    // two Latin-1 texts at a time must copy the first before asking for the second.
    const std::string& location = document.model->GetLocationLatin1();
    EXPECT_EQ(location, "Bern");
    const std::string& op = document.model->GetOperatorLatin1();
    EXPECT_EQ(&location, &op);
    EXPECT_EQ(location, "Anna") << "the second getter overwrote the first answer";
}

TEST(RZModGeneric, TextSettersNotifyTwiceAndMarkersOnce) {
    GenericDocument document;
    struct Case {
        const char* name;
        std::function<void(MIREL::RZModGeneric&)> change;
        int changes;
    };
    // The expected number is the messages of one call. Two come from a setter that reports in the
    // adapter and again in the model; values that never reach the document send none. The cases
    // run in order on one document, so a later one sees the changes of those before it.
    const std::vector<Case> cases = {
        {"text", [](MIREL::RZModGeneric& m) { m.SetLocation("x"); }, 2},
        {"Latin-1 text", [](MIREL::RZModGeneric& m) { m.SetCommentLatin1("x"); }, 2},
        {"wide text", [](MIREL::RZModGeneric& m) { m.SetProjectW(u"x"); }, 2},
        {"overlay", [](MIREL::RZModGeneric& m) { m.SetOverlay(30); }, 2},
        {"diameter index", [](MIREL::RZModGeneric& m) { m.SetDiameterIndex(1); }, 2},
        {"diameter use", [](MIREL::RZModGeneric& m) { m.SetDiameterIndexUse(true); }, 2},
        {"marker", [](MIREL::RZModGeneric& m) { m.AddMarker({}); }, 1},
        {"model-only value", [](MIREL::RZModGeneric& m) { m.SetCalibratedCover(5); }, 0},
        {"display option", [](MIREL::RZModGeneric& m) { m.SetDisplayOption(0); }, 0},
    };
    for (const Case& c : cases) {
        document.ui.changes = 0;
        c.change(*document.model);
        EXPECT_EQ(document.ui.changes, c.changes) << c.name;
    }
    // The display option sent no message, but it did reach the status holder.
    EXPECT_EQ(document.kernel.GetStatusHolder()->GetDisplayOption(), 0);
}

TEST(RZModGeneric, ScannerSerialNumberIsEmptyOnTheGenericModelAndFollowsTheVariant) {
    GenericDocument generic;
    EXPECT_EQ(generic.model->GetScannerSerialNumberW(), u"");

    ImageDocument image;
    std::uint8_t* knowledge = image.adapter->GetRawData() + VKF::ImageScanLayout::kKnowledgeBase;
    // Nine characters are copied without a terminating NUL, so the reader has to stop at the end
    // of the field.
    std::memcpy(knowledge + VKF::KnowledgeMR50::kSerialNumber, "MR1234567", 9);
    EXPECT_EQ(image.model->GetScannerSerialNumber(), "MR1234567");
    EXPECT_EQ(image.model->GetScannerSerialNumberW(), u"MR1234567");
}

TEST(RZModGeneric, MarkersAreACopyRefilledFromTheDocument) {
    GenericDocument document;
    VKF::MarkerEntry marker;
    marker.head[0] = 7;
    marker.text = "rebar";
    document.model->AddMarker(marker);
    ASSERT_EQ(document.model->GetMarkers().size(), 1u);
    EXPECT_EQ(document.model->GetMarkers()[0].text, "rebar");

    // The marker record goes away behind the model's back. The getter refills its list on each
    // call, so the marker added above must not survive in it.
    document.kernel.GetDataHolder()->GetDirectory()->RemoveSubFile(MIREL::RZXAGeneric::kMarkerSlot);
    EXPECT_TRUE(document.model->GetMarkers().empty()) << "no record: the cache is emptied";

    MIREL::RZModGeneric bare;
    // Without a document the marker is dropped and not kept in the model's own list.
    bare.AddMarker(marker);
    EXPECT_TRUE(bare.GetMarkers().empty());
}

TEST(RZModGeneric, BothWideSoundSaversWriteTheClip) {
    TempFolder folder;
    const std::string source = folder.Path("clip.wav");
    // The length of 16 is given because the literal contains NUL bytes, at which a plain
    // conversion would stop after five characters. The stream is a temporary, so the file is
    // closed before the model loads it.
    std::ofstream(source, std::ios::binary) << std::string("RIFF\x24\0\0\0WAVEfmt ", 16) << "some sound";
    GenericDocument document;
    ASSERT_TRUE(document.model->LoadSound(source.c_str()));
    EXPECT_EQ(document.ui.changes, 2) << "the adapter and once more the model";
    VKF::SoundClip clip;
    document.model->GetSound(clip);
    EXPECT_EQ(clip.format, 1u);

    // A wide path outside Latin-1 reaches the file system as it is.
    const std::u16string first = VKF::VKF_UTF8_Converter().UTF8ToWide(folder.Path("one.wav"));
    ASSERT_TRUE(document.model->SaveSoundW(first));
    std::u16string second;
    VKF::VKF_UTF8_Converter().NarrowToWide(folder.Path("Łódź.wav").c_str(), second);
    ASSERT_TRUE(document.model->SaveSoundW2(second));
    for (const char* name : {"one.wav", "Łódź.wav"}) {
        // cmp returns 0 only if both files hold the same bytes, so the clip must pass through the
        // document unchanged.
        EXPECT_EQ(VkfTest::RunProgram({"cmp", source, folder.Path(name)}), 0) << name;
    }
}

TEST(RZModGeneric, LatinOneTextIsStoredAsUtf8) {
    TempFolder folder;
    GenericDocument document;
    // Three Latin-1 bytes become six in UTF-8, each character taking two: C4 turns into C3 84.
    document.model->SetLocationLatin1("\xC4\xD6\xDC");
    EXPECT_EQ(document.model->GetLocation(), "\xC3\x84\xC3\x96\xC3\x9C");
    EXPECT_EQ(document.model->GetLocationLatin1(), "\xC4\xD6\xDC");
    const std::string path = folder.Path("latin.vkf");
    ASSERT_TRUE(MIREL::RZWriterVKF(document.kernel.GetDataHolder()).Write(path));

    // The file is read by a separate Python tool, so the check does not lean on the same converter
    // that stored the text. A getter would also pass if storing and reading were wrong in matching
    // ways.
    ASSERT_EQ(VkfTest::RunProgram({KD_PYTHON, KdTest::SourcePath("tools/vkf_dump.py"), path},
                                  folder.Path("dump.txt")),
              0);
    std::ifstream dump(folder.Path("dump.txt"));
    const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("tag 282 UTF8 7 = \"\xC3\x84\xC3\x96\xC3\x9C\""), std::string::npos) << text;
}

TEST(RZModGeneric, WideTextKeepsEveryCharacter) {
    GenericDocument document;
    const std::u16string city = u"Łódź";
    document.model->SetLocationW(city);
    // The d is written as \x64 because a plain d after \xB3 would be taken as a further hex digit
    // of that escape.
    EXPECT_EQ(document.model->GetLocation(), "\xC5\x81\xC3\xB3\x64\xC5\xBA");
    EXPECT_EQ(document.model->GetLocationW(), city);
    // The euro sign, U+20AC, has no place in Latin-1, so a detour through the narrow form would
    // lose it.
    document.model->SetCommentW(u"naïve €");
    EXPECT_EQ(document.model->GetCommentW(), u"naïve €");
}

} // namespace
