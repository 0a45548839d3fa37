#include "rebar/core/RZKernel.h"
#include "rebar/core/RZVKFReaderWriter.h"
#include "rebar/kbase/BuiltInKnowledgeBase.h"
#include "rebar/readers/KbfFile.h"
#include "rebar/readers/RZReaderRD.h"
#include "rebar/readers/RZReaderSRD.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/IReadingCancelProtocol.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// The RD and SRD readers on the hand-written exports in
// tests/data/rebar/readers and on variants of them made here by replacing
// one line.
namespace {

using MIREL::FindTag;
namespace Image = VKF::ImageScanLayout;
namespace MR50 = VKF::KnowledgeMR50;
using VKF::RecordFields::Load;

const std::string kData = KdTest::SourcePath("tests/data/rebar/readers/");

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with its first occurrence of `from` replaced (which must exist).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class CancelAlways : public VKF::IReadingCancelProtocol {
public:
    bool IsCancelled() override { return true; }
};

class TextReaders : public ::testing::Test {
protected:
    template <typename Reader>
    bool Read(const std::string& path, VKF::IReadingCancelProtocol* cancel = nullptr) {
        Reader reader(&holder_, cancel, &library_);
        return reader.Load(path, false);
    }
    template <typename Reader>
    bool ReadVariant(const std::string& fixture, const std::string& from, const std::string& to,
                     const std::string& name) {
        const std::string path = folder_.Path(name);
        WriteText(path, Replaced(ReadText(kData + fixture), from, to));
        return Read<Reader>(path);
    }

    VKF::VKF_Dir* Root() const { return holder_.GetDirectory(); }
    static const std::uint8_t* ImageData(VKF::VKF_Dir* directory) {
        auto* rawData = FindTag<VKF::XT_RAWDATA>(directory);
        auto* record = rawData ? dynamic_cast<VKF::RDImageScan*>(rawData->GetRecord(0)) : nullptr;
        return record ? record->GetBlock() : nullptr;
    }
    static std::string Label(const std::uint8_t* data) {
        return reinterpret_cast<const char*>(data + Image::kKnowledgeBase + MR50::kLabel);
    }
    static std::uint16_t SampleAt(const std::uint8_t* data, std::size_t line, std::size_t channel,
                                  std::size_t position) {
        return Load<std::uint16_t>(data, Image::SampleOffset(line, channel, position));
    }

    VkfTest::TempFolder folder_;
    MIREL::RZVKFDataHolder holder_;
    VKF::VKF_Library library_;
};

TEST_F(TextReaders, RdImageFillsRecordAndTags) {
    ASSERT_TRUE(Read<MIREL::RZReaderRD>(kData + "image.RD"));
    EXPECT_EQ(holder_.GetScanType(), 4u);
    EXPECT_EQ(FindTag<VKF::XT_DEVICE_SERIALNUM>(Root())->GetText(), "AB123456");
    EXPECT_EQ(FindTag<VKF::XT_DIAMETERINDEX>(Root())->GetIndex(), 4);
    EXPECT_EQ(FindTag<VKF::XT_SCANORIGIN>(Root())->GetValue(), 1);
    EXPECT_EQ(FindTag<VKF::XT_DATETIME>(Root())->GetText(), "2004-06-01 14:30:15");
    const std::uint8_t* data = ImageData(Root());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Label(data), "2004-07-27 HW");
    EXPECT_EQ(data[Image::kTemperature], 0xFD);
    EXPECT_EQ(Load<std::uint16_t>(data, Image::kScanId), 70017 & 0xFFFF);
    EXPECT_STREQ(reinterpret_cast<const char*>(data + Image::kKnowledgeBase + MR50::kSerialNumber),
                 "AB123456");
    EXPECT_FLOAT_EQ(Load<float>(data, Image::kSignalScale), 1.5F);
    // Line 0: its first row skipped index 1, so the count is 4; forwards
    // lines of start point 1 reverse their channels.
    EXPECT_EQ(Load<std::uint16_t>(data, Image::kLineLengths), 4);
    EXPECT_EQ(SampleAt(data, 0, 6, 0), 10);
    EXPECT_EQ(SampleAt(data, 0, 0, 3), 46);
    // Line 1: the row indexed 65535 repeats the one before.
    EXPECT_EQ(Load<std::uint16_t>(data, Image::kLineLengths + 2), 3);
    EXPECT_EQ(SampleAt(data, 1, 6, 2), 110);
    EXPECT_EQ(SampleAt(data, 1, 0, 2), 116);
    // Line 2 runs backwards in a format-2 file: channels in place, values
    // counted down, 0 included.
    EXPECT_EQ(SampleAt(data, 2, 0, 0), 65535);
    EXPECT_EQ(SampleAt(data, 2, 1, 0), 65535 - 1000);
    EXPECT_EQ(SampleAt(data, 2, 6, 1), 0);
    // Line 7's length 401 counts as 0.
    EXPECT_EQ(Load<std::uint16_t>(data, Image::kLineLengths + 14), 0);
}

TEST_F(TextReaders, XrdWithoutFormatAndHardwareLines) {
    ASSERT_TRUE(Read<MIREL::RZReaderRD>(kData + "image.XRD"));
    // The software version serves as the serial; the diameter equal to the
    // base's count is none; May 2004 takes the older base.
    EXPECT_EQ(FindTag<VKF::XT_DEVICE_SERIALNUM>(Root())->GetText(), "SW2.1");
    EXPECT_EQ(FindTag<VKF::XT_DIAMETERINDEX>(Root())->GetIndex(), 254);
    EXPECT_EQ(FindTag<VKF::XT_SCANORIGIN>(Root())->GetValue(), 4);
    const std::uint8_t* data = ImageData(Root());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Label(data), "2004-03-31 HW");
    // Start point 2: source line 0 (forwards) becomes line 4 with channels
    // and samples reversed and values counted down; source line 4
    // (backwards) becomes line 3 in order with its values counted down.
    EXPECT_EQ(Load<std::uint16_t>(data, Image::kLineLengths + 2 * 4), 2);
    EXPECT_EQ(data[Image::kDirections + 4], 1);
    EXPECT_EQ(SampleAt(data, 4, 6, 399), 65535 - 1);
    EXPECT_EQ(SampleAt(data, 4, 6, 398), 0);
    EXPECT_EQ(SampleAt(data, 4, 0, 398), 65535 - 70);
    EXPECT_EQ(data[Image::kDirections + 3], 0);
    EXPECT_EQ(SampleAt(data, 3, 0, 0), 65535 - 500);
    EXPECT_EQ(SampleAt(data, 3, 6, 0), 65535 - 1100);
}

TEST_F(TextReaders, RdHeaderAndRowRules) {
    const struct {
        const char* name;
        const char* from;
        const char* to;
        bool ok;
    } cases[] = {
        {"direction-0", "directions:  1 1 -1", "directions:  1 0 -1", false},
        {"file-type-2", "fileType: 1", "fileType: 2", false},
        {"file-size-0", "fileSize: 2048", "fileSize: 0", false},
        {"serial-broken", "% serial number: AB123456", "% serial: AB123456", false},
        {"row-broken", "110\t111\t112\t113\t114\t115\t116\t402", "110\t111\t112\t113\t114\t115\t116\t403",
         false},
        {"row-short", "110\t111\t112\t113\t114\t115\t116\t402", "110\t111\t112", false},
        {"heading", "differential\tnV", "differential\tmV", false},
        {"normB-six", "normB: 0.5 0.25 1 1 1 1 1", "normB: 0.5 0.25 1 1 1 1", false},
        {"null-pair", "% hardware version: 3\n% serial number: AB123456",
         "% hardware version: null\n% serial number: null", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadVariant<MIREL::RZReaderRD>("image.RD", c.from, c.to, std::string(c.name) + ".RD"), c.ok)
            << c.name;
    }
    EXPECT_EQ(FindTag<VKF::XT_DEVICE_SERIALNUM>(Root())->GetText(), "");
}

TEST_F(TextReaders, MissingFileFailsWithAnEmptyDocument) {
    EXPECT_FALSE(Read<MIREL::RZReaderRD>(folder_.Path("missing.RD")));
    EXPECT_EQ(Root()->GetNodeCount(), 0u);
    EXPECT_FALSE(Read<MIREL::RZReaderSRD>(folder_.Path("missing.SRD")));
    EXPECT_EQ(Root()->GetNodeCount(), 0u);
}

TEST_F(TextReaders, SrdImageWithVersionsAndStartPoint3) {
    ASSERT_TRUE(Read<MIREL::RZReaderSRD>(kData + "image.SRD"));
    EXPECT_EQ(holder_.GetScanType(), 4u);
    EXPECT_EQ(FindTag<VKF::XT_VERSION>(Root())->GetText(), "5.6.1.2 [ SSW: 2.03.4  SHW: 0007 ]");
    EXPECT_EQ(FindTag<VKF::XT_SCANORIGIN>(Root())->GetValue(), 2);
    EXPECT_EQ(FindTag<VKF::XT_DEVICE_SERIALNUM>(Root())->GetText(), "MR5-0815");
    EXPECT_EQ(FindTag<VKF::XT_DIAMETERINDEX>(Root())->GetIndex(), 3);
    EXPECT_EQ(FindTag<VKF::XT_DATETIME>(Root())->GetText(), "2005-06-17 10:11:12");
    const std::uint8_t* data = ImageData(Root());
    ASSERT_NE(data, nullptr);
    // No knowledge-base file beside it: the default base with the serial.
    EXPECT_EQ(Label(data), "2004-07-27 HW");
    EXPECT_STREQ(reinterpret_cast<const char*>(data + Image::kKnowledgeBase + MR50::kSerialNumber),
                 "MR5-0815");
    // Source line 0, forwards, lands in line 7 in order, values unchanged.
    EXPECT_EQ(Load<std::uint16_t>(data, Image::kLineLengths + 14), 3);
    EXPECT_EQ(data[Image::kDirections + 7], 1);
    EXPECT_EQ(SampleAt(data, 7, 0, 0), 1000);
    EXPECT_EQ(SampleAt(data, 7, 6, 2), 1026);
    // Source line 1 runs backwards by its sensor switch: line 6 with its
    // channels reversed and values counted down.
    EXPECT_EQ(data[Image::kDirections + 6], 0);
    EXPECT_EQ(SampleAt(data, 6, 6, 0), 65535 - 1100);
}

TEST_F(TextReaders, SrdQuickScan) {
    ASSERT_TRUE(Read<MIREL::RZReaderSRD>(kData + "quick.SRD"));
    EXPECT_EQ(holder_.GetScanType(), 5u);
    EXPECT_EQ(FindTag<VKF::XT_VERSION>(Root())->GetText(), "5.6.1.2");
    // Diameter 30 with a base of 11 diameters becomes 5.
    EXPECT_EQ(FindTag<VKF::XT_DIAMETERINDEX>(Root())->GetIndex(), 5);
    EXPECT_EQ(FindTag<VKF::XT_SCANDIRECTION>(Root())->GetValue(), 2);
    auto* record = dynamic_cast<VKF::RDQuickScan*>(FindTag<VKF::XT_RAWDATA>(Root())->GetRecord(0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTraceHeader()[4], 6);
    EXPECT_EQ(record->GetTraceHeader()[2], 1); // start point 1
    // The first row skipped index 1: 5 rows, 7 mm.
    EXPECT_EQ(record->GetSampleCount(), 5);
    EXPECT_EQ(FindTag<VKF::XT_SCANLENGTH>(Root())->GetValue(), 7u);
    EXPECT_EQ(record->GetTrace(0)[0], 65535 - 100);
    EXPECT_EQ(record->GetTrace(1)[2], 0);
    EXPECT_EQ(record->GetTrace(2)[3], 65535 - 302);
}

TEST_F(TextReaders, SrdBlockPlacesImagesByGridPosition) {
    ASSERT_TRUE(Read<MIREL::RZReaderSRD>(kData + "block.SRD"));
    EXPECT_EQ(holder_.GetScanType(), 6u);
    for (std::uint32_t slot = 10; slot <= 19; ++slot) {
        EXPECT_EQ(holder_.GetSubFile(slot) != nullptr, slot == 12 || slot == 14) << slot;
    }
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(holder_.GetSubFile(14))->GetText(),
              kData + "block.SRD / Subscan");
    EXPECT_EQ(FindTag<VKF::XT_SCANORIGIN>(holder_.GetSubFile(14))->GetValue(), 1);
    EXPECT_EQ(FindTag<VKF::XT_SCANORIGIN>(holder_.GetSubFile(12))->GetValue(), 3);
    EXPECT_EQ(Label(ImageData(holder_.GetSubFile(12))), "2004-03-31 HW");
}

TEST_F(TextReaders, SrdFailures) {
    const struct {
        const char* fixture;
        const char* from;
        const char* to;
    } cases[] = {
        {"image.SRD", "FileType = Imagescan", "FileType = imagescan"},
        {"image.SRD", "scan_length[2] = 0", "scan_length[2] = 401"},
        {"image.SRD", "scan_direction[3] = 1", "scan_direction[3] = 0"},
        {"quick.SRD", "Scanlength = 6", "Scanlength = 20001"},
        {"block.SRD", "Imagepositions[1] = 4", "Imagepositions[1] = 2"},
        {"block.SRD", "Images in Blockscan = 2", "Images in Blockscan = 10"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ReadVariant<MIREL::RZReaderSRD>(c.fixture, c.from, c.to, "variant.SRD")) << c.to;
    }
}

TEST_F(TextReaders, SrdAsksTheCancelProtocol) {
    CancelAlways cancel;
    EXPECT_FALSE(Read<MIREL::RZReaderSRD>(kData + "image.SRD", &cancel));
}

TEST_F(TextReaders, KnowledgeBaseFileOfTheScanner) {
    // "ACTKBASE.KBF" in capitals, as a FAT drive names it, with the scan's serial.
    EXPECT_EQ(MIREL::KbfFile::Find(kData + "kbf/image.SRD").filename(), "ACTKBASE.KBF");
    EXPECT_TRUE(MIREL::KbfFile::Find(kData + "image.SRD").empty());
    ASSERT_TRUE(Read<MIREL::RZReaderSRD>(kData + "kbf/image.SRD"));
    const std::uint8_t* data = ImageData(Root());
    ASSERT_NE(data, nullptr);
    const std::uint8_t* base = data + Image::kKnowledgeBase;
    EXPECT_EQ(Label(data), "2005-06-17 JM");
    EXPECT_STREQ(reinterpret_cast<const char*>(base), "MR50:DIN-488 us");
    EXPECT_EQ(base[MR50::kDiameterCount], 10);
    EXPECT_EQ(base[MR50::kDepthCount], 14);
    EXPECT_EQ(std::memcmp(base + MR50::kTypeTag, "NONE", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(base + MR50::kDiameterNames + 8 * 9), "30mm");
    EXPECT_FLOAT_EQ(Load<float>(base, MR50::kDepths + 4), 7.5F);
    EXPECT_FLOAT_EQ(Load<float>(base, MR50::CellOffset(MR50::kTableA, 2, 3, 1)), 2502.0F);
    EXPECT_FLOAT_EQ(Load<float>(base, MR50::CellOffset(MR50::kTableB, 6, 9, 13)), 81.5F);
}

TEST_F(TextReaders, KnowledgeBaseFileOfAnotherScannerIsNotUsed) {
    const std::string kbf = ReadText(kData + "kbf/ACTKBASE.KBF");
    WriteText(folder_.Path("ActKbase.kbf"), Replaced(kbf, "= MR5-0815", "= MR5-0999"));
    WriteText(folder_.Path("scan.SRD"), ReadText(kData + "image.SRD"));
    ASSERT_TRUE(Read<MIREL::RZReaderSRD>(folder_.Path("scan.SRD")));
    EXPECT_EQ(Label(ImageData(Root())), "2004-07-27 HW");
}

TEST_F(TextReaders, BrokenKnowledgeBaseFilesAreRefused) {
    const std::string kbf = ReadText(kData + "kbf/ACTKBASE.KBF");
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"KBF 1.0", "KBF 2.0"},
        {"// diameters\r\n10", "// diameters\r\n13"},
        {"// depths\r\n14", "// depths\r\n21"},
        {"5\t7.5\t10", "5\tx\t10"},
    };
    std::array<std::uint8_t, MR50::kSize> base{};
    for (const auto& c : cases) {
        std::istringstream stream(Replaced(kbf, c.from, c.to));
        EXPECT_FALSE(MIREL::KbfFile::Parse(stream, base.data())) << c.to;
    }
    std::istringstream good(kbf);
    EXPECT_TRUE(MIREL::KbfFile::Parse(good, base.data()));
}

// Under a comma-decimal locale "7.5" must still read as 7.5, and a normB line
// of six numbers must still be refused.
TEST_F(TextReaders, NumbersReadTheSameUnderAGermanLocale) {
    const std::string locales = folder_.Path("locales");
    const std::string command = "localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 >/dev/null 2>&1";
    std::filesystem::create_directories(locales);
    static_cast<void>(std::system(command.c_str()));
    setenv("LOCPATH", locales.c_str(), 1);
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "de_DE.UTF-8 could not be generated with localedef";
    }
    std::array<std::uint8_t, MR50::kSize> base{};
    std::istringstream kbf(ReadText(kData + "kbf/ACTKBASE.KBF"));
    const bool parsed = MIREL::KbfFile::Parse(kbf, base.data());
    const bool normRefused = !ReadVariant<MIREL::RZReaderRD>("image.RD", "normB: 0.5 0.25 1 1 1 1 1",
                                                             "normB: 0.5 0.25 1 1 1 1", "n.RD");
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    EXPECT_TRUE(parsed);
    EXPECT_FLOAT_EQ(Load<float>(base.data(), MR50::kDepths + 4), 7.5F);
    EXPECT_TRUE(normRefused);
}

TEST(LegacyReaderInstallation, TheKernelsReaderWriterReadsEveryExtension) {
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    MIREL::RZVKFReaderWriter* readerWriter = kernel.GetReaderWriter();
    ASSERT_NE(readerWriter, nullptr);
    VkfTest::TempFolder folder;
    for (const char* name : {"image.RD", "image.SRD", "quick.SRD"}) {
        EXPECT_TRUE(readerWriter->Load((kData + name).c_str(), false)) << name;
    }
    const std::string xrd = folder.Path("scan.xrd");
    WriteText(xrd, ReadText(kData + "image.XRD"));
    EXPECT_TRUE(readerWriter->Load(xrd.c_str(), false));
    EXPECT_EQ(kernel.GetDataHolder()->GetScanType(), 4u);
    // A broken memory image: the load fails and leaves no document.
    const std::string bar = folder.Path("broken.BAR");
    VkfTest::WriteFileBytes(bar, VkfTest::Bytes(100, 1));
    readerWriter->LoadDirect(bar.c_str(), false);
    EXPECT_FALSE(readerWriter->HasLastLoadSucceeded());
    EXPECT_EQ(kernel.GetDataHolder()->GetDirectory()->GetNodeCount(), 0u);
    EXPECT_FALSE(readerWriter->Load(folder.Path("missing.BST").c_str(), false));
}

} // namespace
