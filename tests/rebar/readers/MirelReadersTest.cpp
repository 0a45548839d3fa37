/*
 * Loads generated MT40 memory images and bundles through the readers and compares the resulting
 * document with the values the generator wrote. The files are made once for the suite, while each
 * test has its own data holder and library. Read first puts a stale tag into the holder, so the
 * tests also show that a load, even a failed one, replaces what was there. Single images fill the
 * root directory; a bundle puts its members into sub-files of the root, and the same helpers then
 * look into those directories.
 */
#include "rebar/readers/MirelBase.h"
#include "rebar/readers/RZReaderBST.h"
#include "rebar/readers/RZReaderBar.h"
#include "rebar/records/KnowledgeBase.h"
#include "rebar/records/RecordFields.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// The memory images and bundles come from tools/make_bar.py, an independent
// writer of the device's layout; the values asserted are the ones its
// docstring and fixture list describe.
namespace {

using MIREL::FindTag;
namespace KB = VKF::KnowledgeMT40;
namespace Image = VKF::ImageScanClassicLayout;
namespace Quick = VKF::QuickScanClassicLayout;

class MirelReaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<VkfTest::TempFolder>();
        // A failure to generate the files is fatal here, since the tests below would otherwise
        // fail for reasons that have nothing to do with the readers.
        ASSERT_TRUE(VkfTest::MakeBarFiles(*folder_));
    }
    // Releases the folder at the end of the suite instead of leaving it to the destruction of
    // static objects at program exit.
    static void TearDownTestSuite() { folder_.reset(); }

    static std::string Fixture(const std::string& name) { return folder_->Path(name); }

    // Reads a fixture into a fresh document (after a stale one, to see it go).
    template <typename Reader> bool Read(const std::string& name) {
        // Runs before each load, also when a test reads several files in a row, so every load
        // starts from a document that is not empty.
        FillStaleDocument();
        Reader reader(&holder_, nullptr, &library_);
        return reader.Load(Fixture(name), false);
    }

    void FillStaleDocument() {
        auto tag = std::make_unique<VKF::XT_LOCATION>();
        holder_.GetDirectory()->InsertNode(std::move(tag), true);
    }

    VKF::VKF_Dir* Root() const { return holder_.GetDirectory(); }
    // Looks in sub-file 0 of the given directory, which must exist, so it serves the root and
    // bundle members alike. A missing tag gives "(none)", which keeps it apart from a tag that is
    // present with an empty text.
    std::string HeaderText(VKF::VKF_Dir* directory, std::uint32_t tagId) const {
        auto* text = dynamic_cast<VKF::XT_Text*>(directory->GetSubFile(0)->FindNode(tagId));
        return text ? text->GetText() : "(none)";
    }

    static std::unique_ptr<VkfTest::TempFolder> folder_;
    MIREL::RZVKFDataHolder holder_;
    VKF::VKF_Library library_;
};

std::unique_ptr<VkfTest::TempFolder> MirelReaders::folder_;

template <typename T> T Field(const std::uint8_t* block, std::size_t offset) {
    return VKF::RecordFields::Load<T>(block, offset);
}

TEST_F(MirelReaders, BrokenImagesFailWithAnEmptyDocument) {
    const struct {
        const char* file;
        MIREL::MirelBase::Status status;
    } cases[] = {
        {"checksum-low.BAR", MIREL::MirelBase::kChecksumMismatch},
        {"short.BAR", MIREL::MirelBase::kTooShort},
        {"missing.BAR", MIREL::MirelBase::kCannotOpen},
    };
    for (const auto& c : cases) {
        MIREL::MirelBase image;
        // The image is read directly first, because the reader's Load only tells success from
        // failure and not which status caused it.
        image.Read(Fixture(c.file));
        EXPECT_EQ(image.GetStatus(), c.status) << c.file;
        EXPECT_FALSE(Read<MIREL::RZReaderBar>(c.file)) << c.file;
        // A count of 0 shows that the stale tag is gone although nothing was loaded in its place.
        EXPECT_EQ(Root()->GetNodeCount(), 0u) << c.file;
    }
}

TEST_F(MirelReaders, ImageScanFillsRecordTagsAndTexts) {
    ASSERT_TRUE(Read<MIREL::RZReaderBar>("image.BAR"));
    EXPECT_EQ(holder_.GetScanType(), 1u);
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(Root())->GetText(), "RZ0042");
    EXPECT_EQ(FindTag<VKF::XT_DEVICE_SERIALNUM>(Root())->GetText(), "1234");
    EXPECT_EQ(FindTag<VKF::XT_OVERLAY>(Root())->GetValue(), 50u);
    EXPECT_EQ(FindTag<VKF::XT_SCANORIGIN>(Root())->GetValue(), 3);
    EXPECT_EQ(FindTag<VKF::XT_DATETIME>(Root())->GetText(), "1995-06-17 08:05:00");
    // The literal is split because a hex escape takes in as many hex digits as follow: the c of
    // "cke" would become part of \xBC. The name below needs no split, as l is not a hex digit.
    EXPECT_EQ(HeaderText(Root(), 282), "Br\xC3\xBC"
                                       "cke Nord");
    EXPECT_EQ(HeaderText(Root(), 280), "J. M\xC3\xBCller");
    EXPECT_EQ(HeaderText(Root(), 283), "Deck 2, Feld 4");

    // The cast doubles as a check of the record's kind: any other record gives null and stops the
    // test before the block is read.
    auto* record = dynamic_cast<VKF::RDImageScanClassic*>(FindTag<VKF::XT_RAWDATA>(Root())->GetRecord(0));
    ASSERT_NE(record, nullptr);
    const std::uint8_t* data = record->GetBlock();
    EXPECT_STREQ(reinterpret_cast<const char*>(data + KB::kName), "MT40:DIN-488");
    EXPECT_STREQ(reinterpret_cast<const char*>(data + KB::kLabel), "1994-01-01 JB");
    EXPECT_EQ(data[KB::kDiameterCount], 11);
    EXPECT_EQ(data[KB::kDepthCount], 12);
    EXPECT_FLOAT_EQ(Field<float>(data, KB::kDiameters + 4 * 2), 10.0F);
    // Names take 8 bytes each; index 10 is the last of the 11 diameters, as index 11 below is the
    // last of the 12 depths.
    EXPECT_STREQ(reinterpret_cast<const char*>(data + KB::kDiameterNames + 8 * 10), "36mm");
    EXPECT_FLOAT_EQ(Field<float>(data, KB::kDepths + 4 * 11), 120.0F);
    // make_bar.py: table m, depth k, diameter j holds 100 m + 10 k + j / 10.
    EXPECT_FLOAT_EQ(Field<float>(data, KB::CellOffset(4, 3, 2)), 230.4F);
    EXPECT_FLOAT_EQ(Field<float>(data, KB::CellOffset(10, 11, 3)), 411.0F);
    EXPECT_FLOAT_EQ(Field<float>(data, Image::kSignalScale), 0.75F);
    // Index 27 is the last of 28 floats, four for each of seven channels, and holds 1 + 6.75 =
    // 7.75.
    EXPECT_FLOAT_EQ(Field<float>(data, Image::kChannelParameters + 4 * 27), 1 + 27 / 4.0F);
    EXPECT_EQ(Field<std::uint16_t>(data, Image::kDeviceValue), 42);
    EXPECT_EQ(data[3330], 9);
    EXPECT_EQ(data[3448], 3);
    EXPECT_EQ(data[3450], 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(data + Image::kSerialNumber), "O-01234");
    EXPECT_EQ(Field<std::uint16_t>(data, Image::kLineLengths + 2 * 5), 10);
    EXPECT_EQ(data[Image::kDirections + 1], 1);
    // Samples (i * 7) mod 4096 - 2048, as 16-bit patterns.
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{22399}}) {
        // The subtraction is done in unsigned arithmetic and wraps below zero; the cast to 16 bits
        // brings back the signed value. Index 0 gives -2048, index 1 gives -2041 and index 22399
        // gives 1145 - 2048 = -903.
        EXPECT_EQ(Field<std::int16_t>(data, Image::kSamples + 2 * i),
                  static_cast<std::int16_t>((i * 7) % 4096 - 2048));
    }
}

TEST_F(MirelReaders, AciImagesNameTheirStandard) {
    ASSERT_TRUE(Read<MIREL::RZReaderBar>("aci.BAR"));
    auto* record = dynamic_cast<VKF::RDImageScanClassic*>(FindTag<VKF::XT_RAWDATA>(Root())->GetRecord(0));
    EXPECT_STREQ(reinterpret_cast<const char*>(record->GetBlock()), "MT40:ACI-318");
}

TEST_F(MirelReaders, CenturyTextsAndScanNumbers) {
    // With century 0 the year decides: 95 becomes 1995 and 5 becomes 2005. A century of 20 is
    // taken as written and gives 2095. Scan number 12345 keeps its first four digits. A blank
    // location and one with a bell character give an empty text, not a missing tag, which would
    // read "(none)".
    const struct {
        const char* file;
        const char* date;
        const char* name;
        const char* location;
    } cases[] = {
        {"century-0-year-95.BAR", "1995-06-17 08:05:00", "RZ0042",
         "Br\xC3\xBC"
         "cke Nord"},
        {"century-0-year-5.BAR", "2005-06-17 08:05:00", "RZ0042",
         "Br\xC3\xBC"
         "cke Nord"},
        {"century-20-year-95.BAR", "2095-06-17 08:05:00", "RZ0042",
         "Br\xC3\xBC"
         "cke Nord"},
        {"number-12345.BAR", "1995-06-17 08:05:00", "RZ1234",
         "Br\xC3\xBC"
         "cke Nord"},
        {"location-blank.BAR", "1995-06-17 08:05:00", "RZ0042", ""},
        {"location-bell.BAR", "1995-06-17 08:05:00", "RZ0042", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Read<MIREL::RZReaderBar>(c.file)) << c.file;
        EXPECT_EQ(FindTag<VKF::XT_DATETIME>(Root())->GetText(), c.date) << c.file;
        EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(Root())->GetText(), c.name) << c.file;
        EXPECT_EQ(HeaderText(Root(), 282), c.location) << c.file;
    }
}

// The stored index counts from 0 and the codes from 1, so preset 3 becomes 2 and the device's 4
// becomes 3. The two use flags change together; without the preset flag the index stays at 254 and
// both are off.
TEST_F(MirelReaders, QuickScanPresetDiameters) {
    const struct {
        const char* file;
        std::uint8_t index;
        bool used;
    } cases[] = {
        {"quick.BAR", 254, false},            // preset flag 0: defaults stay
        {"quick-preset.BAR", 2, true},        // preset code 3, counted from 1
        {"quick-preset-device.BAR", 3, true}, // no preset code: the device's 4
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Read<MIREL::RZReaderBar>(c.file)) << c.file;
        EXPECT_EQ(holder_.GetScanType(), 2u);
        EXPECT_EQ(FindTag<VKF::XT_DIAMETERINDEX>(Root())->GetIndex(), c.index) << c.file;
        EXPECT_EQ(FindTag<VKF::XT_DIAMETERINDEX_USE>(Root())->IsFirstUsed(), c.used) << c.file;
        EXPECT_EQ(FindTag<VKF::XT_DIAMETERINDEX_USE>(Root())->IsSecondUsed(), c.used) << c.file;
    }
}

TEST_F(MirelReaders, QuickScanFillsRecordAndTags) {
    ASSERT_TRUE(Read<MIREL::RZReaderBar>("quick-preset.BAR"));
    // Quick scans take the prefix RQ where image scans have RZ, with the same four-digit number.
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(Root())->GetText(), "RQ0042");
    EXPECT_EQ(FindTag<VKF::XT_SCANLENGTH>(Root())->GetValue(), 5000u);
    EXPECT_EQ(FindTag<VKF::XT_SCANDIRECTION>(Root())->GetValue(), 2); // mode 3 runs backwards
    EXPECT_EQ(FindTag<VKF::XT_OVERLAY>(Root())->GetValue(), 60u);
    auto* record = dynamic_cast<VKF::RDQuickScanClassic*>(FindTag<VKF::XT_RAWDATA>(Root())->GetRecord(0));
    ASSERT_NE(record, nullptr);
    const std::uint8_t* data = record->GetBlock();
    EXPECT_EQ(Field<std::uint16_t>(data, Quick::kSampleCount), 5000);
    EXPECT_EQ(data[3466], 7);
    EXPECT_EQ(data[Quick::kDetectedDiameter], 4);
    EXPECT_EQ(data[3468], 9);
    EXPECT_EQ(data[Quick::kRecordingMode], 3);
    // The two bytes differ, so a value read in the wrong byte order would show up as 0x3412.
    EXPECT_EQ(Field<std::uint16_t>(data, Quick::kDeviceValue), 0x1234);
    // Index 19997 is the last of the 19998 samples, three rows of 6666, so a copy that ends early
    // is noticed. Its value is 715 - 2048 = -1333.
    EXPECT_EQ(Field<std::int16_t>(data, Quick::kSamples + 2 * 19997),
              static_cast<std::int16_t>((19997 * 7) % 4096 - 2048));
    EXPECT_EQ(data[43468], 1);
    EXPECT_EQ(data[43469], 3);
}

TEST_F(MirelReaders, BundleFillsTheMembersGridPlaces) {
    ASSERT_TRUE(Read<MIREL::RZReaderBST>("bundle.BST"));
    EXPECT_EQ(holder_.GetScanType(), 7u);
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(Root())->GetText(), Fixture("bundle.BST"));
    // Members go to slot 10 plus their grid place, so places 1 and 5 fill 11 and 15. The loop also
    // checks that the other slots, including 10 itself, stay empty.
    for (std::uint32_t slot = 10; slot <= 19; ++slot) {
        EXPECT_EQ(holder_.GetSubFile(slot) != nullptr, slot == 11 || slot == 15) << slot;
    }
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(holder_.GetSubFile(11))->GetText(), "RZ0042");
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(holder_.GetSubFile(15))->GetText(), "RZ0043");
    // Bundle members' texts are stored as UTF-8 like those of single images.
    EXPECT_EQ(HeaderText(holder_.GetSubFile(15), 280), "J. M\xC3\xBCller");
}

TEST_F(MirelReaders, BundleWithMorePositionsThanMembersFails) {
    EXPECT_FALSE(Read<MIREL::RZReaderBST>("bundle-1-5-7.BST"));
    // The load fails as a whole: even the first position, which has a member, leaves no sub-file
    // behind.
    EXPECT_EQ(holder_.GetSubFile(11), nullptr);
}

TEST_F(MirelReaders, CutShortMemberKeepsAnEmptySkeleton) {
    // A damaged member does not fail the bundle. The first member is complete, and the cut one
    // still gets its directory with an empty name and a record of the right kind whose first byte
    // is 0.
    ASSERT_TRUE(Read<MIREL::RZReaderBST>("bundle-cut.BST"));
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(holder_.GetSubFile(11))->GetText(), "RZ0042");
    VKF::VKF_Dir* cut = holder_.GetSubFile(15);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(FindTag<VKF::XT_DOCUMENTNAME>(cut)->GetText(), "");
    auto* record = dynamic_cast<VKF::RDImageScanClassic*>(FindTag<VKF::XT_RAWDATA>(cut)->GetRecord(0));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetBlock()[0], 0);
}

TEST_F(MirelReaders, MissingBundleFails) {
    EXPECT_FALSE(Read<MIREL::RZReaderBST>("missing.BST"));
    // As with single images, the stale document is cleared even though the file cannot be opened.
    EXPECT_EQ(Root()->GetNodeCount(), 0u);
}

} // namespace
