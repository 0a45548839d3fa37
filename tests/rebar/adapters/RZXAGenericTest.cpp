/*
 * Exercises the generic adapter by setting values through it and then looking at its answers, at
 * the nodes in the document's directory and at the modified mark. Where a file is involved, the
 * document is saved and loaded back into the same kernel, so the getters called afterwards answer
 * from what was read. The tests for texts and for calibration and markers also search the Python
 * dump of the file, which doesn't depend on the C++ reader. Most tests start from the Generic
 * struct with its image skeleton; the first two use a bare kernel to see what the adapter does
 * without one.
 */
#include "rebar/adapters/RZXAGeneric.h"
#include "rebar/records/CalibrationRecords.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_Flag.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "tests/rebar/adapters/AdapterFixture.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

// The generic adapter on documents we build, save and reload; what reaches
// the file is read back by tools/vkf_dump.py.
namespace {

using AdapterTest::DocumentKernel;
using MIREL::RZXAGeneric;
using VkfTest::TempFolder;

// A kernel with an MR50 image skeleton and a generic adapter over it.
struct Generic {
    // The members are initialized before this body runs, so the kernel is ready although it is
    // declared further down.
    Generic() { MIREL::RZDirBuilderImagescan(kernel.holder->GetDirectory(), kernel.library.get()).Build(); }
    DocumentKernel kernel;
    // Keeps a pointer to the kernel, so it must stay declared after it: that way it is created
    // later and destroyed earlier.
    RZXAGeneric adapter{&kernel};
    VKF::VKF_Dir* Root() const { return kernel.holder->GetDirectory(); }
};

TEST(RZXAGeneric, WithoutADocumentEveryAnswerIsNeutralAndNothingChanges) {
    RZXAGeneric lonely;
    DocumentKernel kernel;
    RZXAGeneric empty(&kernel);
    // One adapter has no kernel at all, the other has a kernel whose document was just created and
    // has no skeleton. Both must give the same defaults.
    for (RZXAGeneric* adapter : {&lonely, &empty}) {
        EXPECT_EQ(adapter->GetLocation(), "");
        EXPECT_EQ(adapter->GetDateTimeString(), "");
        const RZXAGeneric::VKFDateTime date = adapter->GetDateTime();
        EXPECT_EQ(std::vector<int>({date.year, date.month, date.day, date.hour, date.minute, date.second}),
                  std::vector<int>({2002, 1, 1, 12, 0, 0}));
        EXPECT_EQ(adapter->GetDiameterIndex(), 254);
        EXPECT_FALSE(adapter->GetDiameterIndexUse());
        EXPECT_EQ(adapter->GetDetectedDiameterValue(), 10.0f);
        EXPECT_FALSE(adapter->HasSound());
        EXPECT_EQ(adapter->GetSound().data, nullptr);
        EXPECT_FALSE(adapter->HasThumbnail());
        EXPECT_FALSE(adapter->HasResults());
        EXPECT_FALSE(adapter->AreResultsComplete());
        EXPECT_FALSE(adapter->HasCalibration());
        EXPECT_FALSE(adapter->IsCalibrationUsed());
        // The pointer can be read even without a document, since it then leads to a default
        // record.
        EXPECT_EQ(adapter->GetCalibration()[VKF::ERDCalibration_MR50::kDiameterCode], 254)
            << "the default record";
        EXPECT_FALSE(adapter->HasMarkers());
        EXPECT_EQ(adapter->GetMarkerRecord(), nullptr);
        EXPECT_FALSE(adapter->SaveSound("/dev/null"));
    }
    // Only the adapter without a kernel is written to. The other one has a document, and setting a
    // location there would create a slot, as the next test shows.
    lonely.SetLocation("nowhere");
    lonely.SetDiameterIndex(3);
    lonely.AddMarker({});
    EXPECT_EQ(lonely.GetLocation(), "");
}

TEST(RZXAGeneric, SettingALocationCreatesTheHeaderSlotAndMarksTheDocument) {
    DocumentKernel kernel;
    RZXAGeneric adapter(&kernel);
    adapter.SetLocation("Halle 3");
    EXPECT_TRUE(kernel.holder->IsModified());
    const VKF::VKF_Dir* header = kernel.holder->GetDirectory()->GetSubFile(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(dynamic_cast<VKF::XT_SCANTYPE*>(header->FindNode(254))->GetValue(), 1024u);
    EXPECT_EQ(dynamic_cast<VKF::XT_LOCATION*>(header->FindNode(282))->GetText(), "Halle 3");
    // Just the scan type and the location: creating the slot adds no other nodes.
    EXPECT_EQ(header->GetNodeCount(), 2u);
    EXPECT_EQ(adapter.GetLocation(), "Halle 3");
}

// The first literal is split before its last letter because a hexadecimal escape takes every hex
// digit that follows, and that e would become part of \x9F.
TEST(RZXAGeneric, TextsReachTheFileByteForByte) {
    TempFolder folder;
    Generic g;
    // German, Greek, CJK and an emoji: two- to four-byte sequences.
    const std::string texts[] = {"Stra\xC3\x9F"
                                 "e",
                                 "\xCE\xB1\xCE\xB2", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xF0\x9F\x93\x8F", "Kunde"};
    g.adapter.SetLocation(texts[0]);
    g.adapter.SetOperator(texts[1]);
    g.adapter.SetCustomer(texts[2]);
    g.adapter.SetComment(texts[3]);
    g.adapter.SetProject(texts[4]);
    const std::string path = folder.Path("texts.vkf");
    ASSERT_TRUE(AdapterTest::SaveDocument(g.kernel, path));
    ASSERT_TRUE(AdapterTest::LoadDocument(g.kernel, path));
    EXPECT_EQ(g.adapter.GetLocation(), texts[0]);
    EXPECT_EQ(g.adapter.GetOperator(), texts[1]);
    EXPECT_EQ(g.adapter.GetCustomer(), texts[2]);
    EXPECT_EQ(g.adapter.GetComment(), texts[3]);
    EXPECT_EQ(g.adapter.GetProject(), texts[4]);
    const std::string dump = AdapterTest::DumpWithPython(path, folder.Path("dump.txt"));
    // In the order of texts[], which is the order of the setter calls above: location, operator,
    // customer, comment, project. The numbers themselves are not ascending.
    const int tags[] = {282, 280, 281, 283, 284};
    for (int i = 0; i < 5; ++i) {
        // The dump gives a count one above the number of bytes, not of characters. The first text
        // has six characters in seven bytes, so its line begins with "tag 282 UTF8 8".
        const std::string line = "tag " + std::to_string(tags[i]) + " UTF8 " +
                                 std::to_string(texts[i].size() + 1) + " = \"" + texts[i] + "\"";
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    }
}

TEST(RZXAGeneric, ReadingTheSoundLeavesASlotOfOtherContentAlone) {
    Generic g;
    VKF::VKF_Dir* slot = g.adapter.CreateSubFile(g.Root(), 1025, 1);
    ASSERT_NE(slot, nullptr);
    // Puts a raw data node into slot 1, where the adapter looks for a sound, so the slot exists
    // but holds no clip.
    slot->InsertNode(std::make_unique<VKF::XT_RAWDATA>(), true);
    // Building the slot may have marked the document, and the last check is about reading alone.
    g.kernel.holder->ClearModified();

    EXPECT_FALSE(g.adapter.HasSound());
    EXPECT_EQ(g.adapter.GetSound().length, 0u);
    // The same pointer shows that the slot was neither removed nor built again.
    EXPECT_EQ(g.Root()->GetSubFile(1), slot);
    EXPECT_FALSE(g.kernel.holder->IsModified());
}

TEST(RZXAGeneric, SoundFilesGoInAndOutUnchanged) {
    TempFolder folder;
    Generic g;
    // A WAVE file written by Python's own wave module.
    const std::string wav = folder.Path("clip.wav");
    // The clip holds 256 * 5 = 1280 bytes, or 640 samples of two bytes, and contains every byte
    // value, so a conversion on the way in or out would show in the comparison below.
    ASSERT_EQ(VkfTest::RunProgram({KD_PYTHON, "-c",
                                   "import sys, wave\n"
                                   "w = wave.open(sys.argv[1], 'wb')\n"
                                   "w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)\n"
                                   "w.writeframes(bytes(range(256)) * 5)\n"
                                   "w.close()\n",
                                   wav}),
              0);
    ASSERT_TRUE(g.adapter.LoadSound(wav.c_str()));
    EXPECT_TRUE(g.kernel.holder->IsModified());
    EXPECT_EQ(g.adapter.GetSound().format, VKF::ERDSoundHolder::kFormatWave);
    EXPECT_EQ(g.adapter.GetSoundType(), 1u);

    const std::string vkf = folder.Path("sound.vkf");
    ASSERT_TRUE(AdapterTest::SaveDocument(g.kernel, vkf));
    // From here on the clip is the one read from the file, so the saved WAVE file has gone through
    // the VKF format as well.
    ASSERT_TRUE(AdapterTest::LoadDocument(g.kernel, vkf));
    const std::string back = folder.Path("back.wav");
    ASSERT_TRUE(g.adapter.SaveSound(back.c_str()));
    EXPECT_EQ(VkfTest::RunProgram({"cmp", "-s", wav, back}), 0);

    // A file that cannot be read keeps the clip.
    const std::uint32_t length = g.adapter.GetSound().length;
    g.kernel.holder->ClearModified();
    EXPECT_FALSE(g.adapter.LoadSound(folder.Path("missing.wav").c_str()));
    // On Linux a folder can be opened for reading and fails only when it is read, so this takes a
    // different path from the missing file.
    EXPECT_FALSE(g.adapter.LoadSound(folder.Path("").c_str())) << "a folder";
    EXPECT_EQ(g.adapter.GetSound().length, length);
    EXPECT_FALSE(g.kernel.holder->IsModified());

    // 16 bytes are too few for a WAVE header, whatever they begin with.
    const std::string riff = folder.Path("riff.bin");
    // The bytes carry the RIFF, WAVE and fmt marks but end there. The file is still stored as a
    // clip with its 16 bytes, only with format 0 instead of the WAVE format.
    VkfTest::WriteFileBytes(riff, {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    ASSERT_TRUE(g.adapter.LoadSound(riff.c_str()));
    EXPECT_EQ(g.adapter.GetSound().length, 16u);
    EXPECT_EQ(g.adapter.GetSound().format, 0u);
}

TEST(RZXAGeneric, ClearingTheCompleteMarkTouchesOnlyACompleteMark) {
    Generic g;
    ASSERT_NE(g.adapter.CreateResultSubFile(g.Root(), 1), nullptr);
    auto* workDone = dynamic_cast<VKF::XT_IRESULT_WORK_DONE*>(g.Root()->GetSubFile(4)->FindNode(298));
    ASSERT_NE(workDone, nullptr);
    // Only 3 counts as the complete mark and goes back to 0; the values 1, 2 and 0 have to stay as
    // they are.
    for (const auto& [before, after] : {std::pair{1u, 1u}, {2u, 2u}, {3u, 0u}, {0u, 0u}}) {
        workDone->SetValue(before);
        g.adapter.SetResultsComplete(false);
        EXPECT_EQ(workDone->GetValue(), after) << before;
    }
    // Without entries, the generic layer never marks complete.
    g.adapter.SetResultsComplete(true);
    // The last round of the loop left 0 in the node, so a 0 here means that the call wrote no
    // mark.
    EXPECT_EQ(workDone->GetValue(), 0u);
}

TEST(RZXAGeneric, DiameterIndexAndUse) {
    Generic g;
    g.adapter.SetDiameterIndex(255);
    // 255 is not kept: it reads back as 254, the same answer an adapter gives when no index is
    // set.
    EXPECT_EQ(g.adapter.GetDiameterIndex(), 254);
    g.adapter.SetDiameterIndex(5);
    EXPECT_EQ(g.adapter.GetDiameterIndex(), 5);
    g.adapter.SetDiameterIndexUse(true);
    EXPECT_TRUE(g.adapter.GetDiameterIndexUse());
    g.adapter.SetOverlay(7);
    EXPECT_EQ(g.adapter.GetOverlay(), 7u);
}

TEST(RZXAGeneric, CalibrationUseTakesTheDiameterOnlyFromAValidRecord) {
    Generic g;
    VKF::ERDCalibration_MR50 record;
    record.GetBlock()[VKF::ERDCalibration_MR50::kDiameterCode] = 6;
    ASSERT_NE(g.adapter.GetOrCreateCalibrationNode(), nullptr);
    auto* stored = dynamic_cast<VKF::ERDCalibration_MR50*>(g.adapter.GetCalibrationNode()->GetRecord(0));
    ASSERT_NE(stored, nullptr);
    // Written straight into the stored record rather than through SetCalibration, which would turn
    // the calibration use on by itself. The record has a diameter code but no calibrated mark yet.
    stored->Set(record.Get());

    g.adapter.SetCalibrationUse(true);
    // The flag is stored as asked, yet the calibration doesn't count as used: that takes the flag
    // and a valid record together. The diameter index stays at 254 until then.
    EXPECT_TRUE(dynamic_cast<VKF::XT_CALIBRATION_USE*>(g.Root()->FindNode(301))->IsSet());
    EXPECT_FALSE(g.adapter.IsCalibrationUsed()) << "the record is not valid";
    EXPECT_EQ(g.adapter.GetDiameterIndex(), 254);
    EXPECT_FALSE(g.adapter.GetDiameterIndexUse());

    record.GetBlock()[VKF::ERDCalibration_MR50::kCalibrated] = 1;
    // With the calibrated mark set, the diameter code 6 is taken over as the index and its use is
    // switched on.
    g.adapter.SetCalibration(record.Get());
    EXPECT_TRUE(g.adapter.IsCalibrationUsed());
    EXPECT_EQ(g.adapter.GetDiameterIndex(), 6);
    EXPECT_TRUE(g.adapter.GetDiameterIndexUse());
}

TEST(RZXAGeneric, CalibrationAndMarkersSurviveAFile) {
    TempFolder folder;
    Generic g;
    VKF::ERDCalibration_MR50 record;
    record.GetBlock()[VKF::ERDCalibration_MR50::kCalibrated] = 1;
    record.GetBlock()[VKF::ERDCalibration_MR50::kDiameterCode] = 3;
    record.GetBlock()[VKF::ERDCalibration_MR50::kSerialNumber] = 'M';
    g.adapter.SetCalibration(record.Get());
    VKF::MarkerEntry first;
    // The two markers differ in which head byte is set and in their texts, so entries that are
    // swapped or shifted would be noticed.
    first.head[0] = 1;
    first.text = "Stoss";
    VKF::MarkerEntry second;
    second.head[4] = 2;
    second.text = "Rohr \xC3\xB8 20";
    g.adapter.AddMarker(first);
    g.adapter.AddMarker(second);

    const std::string path = folder.Path("calibrated.vkf");
    ASSERT_TRUE(AdapterTest::SaveDocument(g.kernel, path));
    ASSERT_TRUE(AdapterTest::LoadDocument(g.kernel, path));
    // SetCalibrationUse was not called in this test; SetCalibration alone turned the use on, and
    // the flag came back from the file as tag 301.
    EXPECT_TRUE(g.adapter.IsCalibrationUsed());
    EXPECT_EQ(0, std::memcmp(g.adapter.GetCalibration(), record.Get(), VKF::ERDCalibration_MR50::kSize));
    ASSERT_TRUE(g.adapter.HasMarkers());
    // Fatal on a mismatch, because the next lines read the second entry.
    ASSERT_EQ(g.adapter.GetMarkerRecord()->GetMarkers().size(), 2u);
    EXPECT_EQ(g.adapter.GetMarkerRecord()->GetMarkers()[1].text, second.text);
    EXPECT_EQ(g.adapter.GetMarkerRecord()->GetMarkers()[1].head, second.head);

    const std::string dump = AdapterTest::DumpWithPython(path, folder.Path("dump.txt"));
    // The record appears whole in the dump, 136 bytes as 272 hexadecimal digits, so each byte of
    // it is compared.
    EXPECT_NE(dump.find("record 0 kind 1029 sub 2 UNDEFINED 136 = " +
                        AdapterTest::Hex(record.Get(), VKF::ERDCalibration_MR50::kSize)),
              std::string::npos);
    EXPECT_NE(dump.find("subfile slot 5 scantype 1029"), std::string::npos);
    EXPECT_NE(dump.find("tag 301 SHORT 1 = 1"), std::string::npos);
    EXPECT_NE(dump.find("subfile slot 8 scantype 1032"), std::string::npos);
    EXPECT_NE(dump.find("record 0 kind 1032 sub 1"), std::string::npos);
    // The dump lists the texts of both markers together at the end of the record, in the order
    // they were added.
    EXPECT_NE(dump.find(", [Stoss, " + second.text + "]]"), std::string::npos) << dump;

    g.adapter.ClearMarkers();
    EXPECT_FALSE(g.adapter.HasMarkers());
}

} // namespace
