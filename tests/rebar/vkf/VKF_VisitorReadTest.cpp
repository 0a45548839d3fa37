/*
 * Covers what the reader makes of well-formed and slightly faulty documents. Round trips show that
 * value types, chains, sub-files and records survive being written and read; hand-built or altered
 * streams reach what round trips do not, such as big-endian data, equal tags and a moved sub-file.
 * The tests read into the fixture's holder, where a later read replaces what an earlier one left.
 * The Tag helpers then pick out a node for comparison.
 */
#include "VkfTestFiles.h"
#include "VkfTestTags.h"
#include "rebar/records/RDOpaque.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"

#include <gtest/gtest.h>

namespace {

using VkfTest::AnyTag;
using VkfTest::ByteBuilder;
using VkfTest::Bytes;

// Gives null both for a missing tag and for one held by a class other than AnyTag.
AnyTag* Tag(MIREL::RZVKFDataHolder& holder, std::uint16_t tag) {
    return dynamic_cast<AnyTag*>(holder.FindTag(tag));
}
AnyTag* Tag(VKF::VKF_Dir* directory, std::uint16_t tag) {
    return directory ? dynamic_cast<AnyTag*>(directory->FindNode(tag)) : nullptr;
}

VKF::VKF_DirChain ScanTypeChain(std::uint32_t scanType) {
    VKF::VKF_DirChain chain = VKF::MakeDirChain();
    auto node = std::make_unique<VKF::XT_SCANTYPE>();
    node->SetValue(scanType);
    chain->InsertNode(std::move(node), false);
    return chain;
}

class VKF_VisitorRead : public ::testing::Test {
protected:
    bool Read(const Bytes& bytes, bool infoOnly = false) {
        VkfTest::WriteFileBytes(path_, bytes);
        return VkfTest::ReadDocument(path_, holder_, infoOnly);
    }
    bool RoundTrip(MIREL::RZVKFDataHolder& source, bool infoOnly = false) {
        // When writing fails nothing is read, so the result stands for both steps. infoOnly
        // affects the reading alone; the file gets the whole document.
        return VkfTest::WriteDocument(source, path_) && VkfTest::ReadDocument(path_, holder_, infoOnly);
    }

    VkfTest::TempFolder folder_;
    // Uses folder_, so it has to be declared after it.
    std::string path_ = folder_.Path("doc.vkf");
    MIREL::RZVKFDataHolder holder_;
};

TEST_F(VKF_VisitorRead, EveryValueTypeRoundTrips) {
    std::vector<std::unique_ptr<AnyTag>> tags;
    tags.push_back(std::make_unique<AnyTag>(256, VKF::VT_BYTE, Bytes{1, 2, 3, 4, 5}));
    tags.push_back(std::make_unique<AnyTag>(257, VKF::VT_SBYTE, std::vector<std::int8_t>{-1, -128}));
    tags.push_back(std::make_unique<AnyTag>(258, VKF::VT_UNDEFINED, Bytes{0, 255, 0}));
    tags.push_back(AnyTag::Text(259, "Hello, rebar"));
    // The literal is split before the last e because a hex escape takes in as many hex digits as
    // follow; \x9F and e together would be one oversized escape.
    tags.push_back(AnyTag::Text(260,
                                "Stra\xC3\x9F"
                                "e",
                                VKF::VT_UTF8));
    tags.push_back(std::make_unique<AnyTag>(261, VKF::VT_SHORT, std::vector<std::uint16_t>{1, 65535, 3}));
    tags.push_back(std::make_unique<AnyTag>(262, VKF::VT_SSHORT, std::vector<std::int16_t>{-7}));
    tags.push_back(std::make_unique<AnyTag>(263, VKF::VT_LONG, std::vector<std::uint32_t>{0xDEADBEEF}));
    tags.push_back(std::make_unique<AnyTag>(264, VKF::VT_SLONG, std::vector<std::int32_t>{-5, 6}));
    tags.push_back(
        std::make_unique<AnyTag>(265, VKF::VT_FRACTION, std::vector<VKF::VKF_Fraction>{{2, 3}, {7, 1}}));
    tags.push_back(std::make_unique<AnyTag>(266, VKF::VT_RATIONAL, std::vector<VKF::VKF_Rational>{{1, 9}}));
    tags.push_back(
        std::make_unique<AnyTag>(267, VKF::VT_SRATIONAL, std::vector<VKF::VKF_SRational>{{-1, 9}}));
    tags.push_back(std::make_unique<AnyTag>(268, VKF::VT_FLOAT, std::vector<float>{0.1f, -2.5f}));
    tags.push_back(std::make_unique<AnyTag>(269, VKF::VT_DOUBLE, std::vector<double>{3.141592653589793}));
    MIREL::RZVKFDataHolder source;
    for (auto& tag : tags) {
        ASSERT_TRUE(source.InsertNode(std::move(tag), false));
    }
    ASSERT_TRUE(RoundTrip(source));
    ASSERT_EQ(holder_.GetNodeCount(), source.GetNodeCount());
    for (std::uint16_t id = 256; id <= 269; ++id) {
        SCOPED_TRACE(id);
        const AnyTag* written = Tag(source, id);
        const AnyTag* read = Tag(holder_, id);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetType(), written->GetType());
        EXPECT_EQ(read->GetCount(), written->GetCount());
        EXPECT_EQ(read->Get<std::uint8_t>(), written->Get<std::uint8_t>());
    }
}

TEST_F(VKF_VisitorRead, ABigEndianFileIsConvertedOnce) {
    ByteBuilder b(true);
    b.Header(22, "MM", "11"); // the version is not checked
    b.U16(1).U16(2).U16(3);
    b.U16(4);
    // A value of up to four bytes sits in the entry itself, starting at the left of the field.
    // Swapped once, 00 07 is 7; swapped twice, or not at all, it would come out as 1792.
    b.InlineEntry(256, VKF::VT_SHORT, 1, {0x00, 0x07});
    b.InlineEntry(258, VKF::VT_LONG, 1, {0x00, 0x00, 0x00, 0x04});
    b.InlineEntry(272, VKF::VT_ASCII, 4, {'a', 'b', 'c', 0});
    b.Entry(290, VKF::VT_SHORT, 3, 16);
    b.U32(0);
    ASSERT_TRUE(Read(b.Get()));
    EXPECT_EQ(Tag(holder_, 256)->Get<std::uint16_t>(), std::vector<std::uint16_t>{7});
    EXPECT_EQ(Tag(holder_, 258)->Get<std::uint32_t>(), std::vector<std::uint32_t>{4});
    EXPECT_EQ(Tag(holder_, 272)->GetText(), "abc");
    EXPECT_EQ(Tag(holder_, 290)->Get<std::uint16_t>(), (std::vector<std::uint16_t>{1, 2, 3}));
}

TEST_F(VKF_VisitorRead, BigEndianValuesOfEveryWidthAndRecordsAreConverted) {
    ByteBuilder b(true);
    b.Header(0);
    // Where the values written below start. The size check at 68 guards these numbers, so a change
    // to the size of one value means moving those that follow.
    const std::uint32_t fraction = 16, rational = 20, real = 28, block = 36, container = 44;
    b.U16(2).U16(3);           // FRACTION 2/3
    b.U32(0xFFFFFFFFu).U32(7); // SRATIONAL -1/7
    // One 64-bit number, high half first: the swap has to turn all eight bytes, as swapping two
    // 32-bit halves in place would leave them in the wrong order.
    b.U32(0x40080000u).U32(0); // DOUBLE 3.0
    b.U32(1).U32(2);           // a block record of two 32-bit words
    // One section of two items, where the 16-bit 1 marks items of varying length. The first is 3
    // bytes, ab and a NUL, plus one byte of padding to an even size; the second is a lone NUL,
    // padded likewise. That makes 24 bytes.
    b.U32(1).U32(2).U16(1).U32(3).Text("ab").U8(0).U8(0).U32(1).U8(0).U8(0); // container: "ab", ""
    ASSERT_EQ(b.Size(), 68u);
    const std::uint32_t descriptors = 68;
    // A record descriptor: offset, length, index, kind in the upper half of a word, value count,
    // tag of the list and value type, 24 bytes together. Two of them put the directory at 68 + 48
    // = 116.
    b.U32(block).U32(8).U32(0).U32(4u << 16).U32(8).U16(287).U16(VKF::VT_UNDEFINED);
    b.U32(container).U32(24).U32(1).U32(std::uint32_t{VkfTest::ContainerRecord::kKind} << 16).U32(24);
    b.U16(287).U16(VKF::VT_VARCONTAINER);
    const auto directory = static_cast<std::uint32_t>(b.Size());
    b.U16(4).Entry(260, VKF::VT_FRACTION, 1, fraction).Entry(261, VKF::VT_SRATIONAL, 1, rational);
    b.Entry(262, VKF::VT_DOUBLE, 1, real).Entry(287, VKF::VT_DATACHUNKS, 2, descriptors).U32(0);
    b.PatchU32(12, directory);
    ASSERT_TRUE(Read(b.Get()));
    const auto f = Tag(holder_, 260)->Get<VKF::VKF_Fraction>();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].numerator, 2);
    EXPECT_EQ(f[0].denominator, 3);
    const auto r = Tag(holder_, 261)->Get<VKF::VKF_SRational>();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].numerator, -1);
    EXPECT_EQ(r[0].denominator, 7);
    EXPECT_EQ(Tag(holder_, 262)->Get<double>(), std::vector<double>{3.0});
    const auto* list = dynamic_cast<VKF::XT_RAWDATA*>(holder_.FindTag(287));
    ASSERT_EQ(list->GetRecordCount(), 2u);
    // The descriptor calls these bytes UNDEFINED, which gives no width to swap by, yet the two
    // words come back little-endian; so the conversion follows the record rather than the value
    // type.
    EXPECT_EQ(static_cast<VkfTest::BlockRecord*>(list->GetRecord(0))->GetBlock(),
              (Bytes{1, 0, 0, 0, 2, 0, 0, 0}));
    const auto* read = static_cast<VkfTest::ContainerRecord*>(list->GetRecord(1));
    ASSERT_EQ(read->GetSections().size(), 1u);
    EXPECT_EQ(read->GetSections()[0].items, (std::vector<std::string>{"ab", ""}));
}

TEST_F(VKF_VisitorRead, InvalidHeadersAreRefused) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"the byte order IM", ByteBuilder().Header(0, "IM").Get()},
        {"another magic", ByteBuilder().Text("TALVORZ4II10").U32(0).Get()},
        {"a short file", ByteBuilder().Text("TALVORZ5II").Get()},
        {"an empty file", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.bytes));
    }
    // A directory offset of 0 means that there is none, which is valid, unlike an offset beyond
    // the file.
    EXPECT_TRUE(Read(ByteBuilder().Header(0).Get())) << "a valid header without directories";
}

TEST_F(VKF_VisitorRead, TheByteOrderComesBackAfterANestedStreamOfAnotherOrder) {
    ByteBuilder b(true);
    b.Header(0);
    // A little-endian sub-file at 16.
    ByteBuilder nested;
    nested.Header(16).U16(1).Entry(254, VKF::VT_LONG, 1, 1024).U32(0);
    b.Raw(nested.Get());
    const std::uint32_t descriptors = static_cast<std::uint32_t>(b.Size());
    b.U32(16).U32(static_cast<std::uint32_t>(nested.Size())).U32(3).U32(1024).U32(0).U16(0).U16(0);
    const std::uint32_t directory = static_cast<std::uint32_t>(b.Size());
    b.U16(2).Entry(255, VKF::VT_DATACHUNKS, 1, descriptors);
    // Comes after the sub-file entry, so it tells whether the outer order was restored: read as
    // little-endian, 0 0 0 9 would give 0x09000000.
    b.InlineEntry(258, VKF::VT_LONG, 1, {0, 0, 0, 9}).U32(0);
    b.PatchU32(12, directory);
    ASSERT_TRUE(Read(b.Get()));
    EXPECT_EQ(holder_.GetSubFileScanType(3), 1024u);
    EXPECT_EQ(Tag(holder_, 258)->Get<std::uint32_t>(), std::vector<std::uint32_t>{9});
}

TEST_F(VKF_VisitorRead, AnEmptyRecordIsNotStoredAndSoNotReadBack) {
    MIREL::RZVKFDataHolder source;
    auto list = std::make_unique<VKF::XT_RAWDATA>();
    list->AddRecord(std::make_unique<VkfTest::BlockRecord>(4, 0));
    list->AddRecord(std::make_unique<VkfTest::BlockRecord>(4, 0, Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    list->AddRecord(std::make_unique<VkfTest::BlockRecord>(99, 0, Bytes{1, 2, 3, 4, 5, 6}));
    source.InsertNode(std::move(list), false);
    ASSERT_TRUE(RoundTrip(source));
    auto* read = dynamic_cast<VKF::XT_RAWDATA*>(holder_.FindTag(287));
    ASSERT_NE(read, nullptr);
    // Positions shift when a record is skipped: the record added second is found at index 0 here.
    ASSERT_EQ(read->GetRecordCount(), 2u) << "the empty record is skipped, the unknown kind kept";
    EXPECT_EQ(static_cast<VkfTest::BlockRecord*>(read->GetRecord(0))->GetBlock(),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    auto* unknown = dynamic_cast<VKF::RDOpaque*>(read->GetRecord(1));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetKind(), 99);
    EXPECT_EQ(unknown->GetCount(), 6u);
}

TEST_F(VKF_VisitorRead, DirectoryFaultsEndTheChainAndFailTheRead) {
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"more entries than the file is long", ByteBuilder().Header(16).U16(0xFFFF).U32(0).Get()},
        {"a directory past the end", ByteBuilder().Header(400).Get()},
        {"entries cut short", ByteBuilder().Header(16).U16(3).Entry(258, VKF::VT_LONG, 1, 1).Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.bytes));
        // Not even the one complete entry of the last case is kept: a directory that cannot be
        // read in full stays empty.
        EXPECT_EQ(holder_.GetNodeCount(), 0u);
    }
}

TEST_F(VKF_VisitorRead, TheLaterOfTwoEqualTagsWins) {
    ByteBuilder b;
    // Both entries carry their value in place, 1 and then 2. Unlike an insertion without the
    // replace flag, reading lets the second take over.
    b.Header(16).U16(2).Entry(258, VKF::VT_LONG, 1, 1).Entry(258, VKF::VT_LONG, 1, 2).U32(0);
    ASSERT_TRUE(Read(b.Get()));
    EXPECT_EQ(holder_.GetNodeCount(), 1u);
    EXPECT_EQ(Tag(holder_, 258)->Get<std::uint32_t>(), std::vector<std::uint32_t>{2});
}

TEST_F(VKF_VisitorRead, ATagWithoutClassFailsTheReadButTheOthersStay) {
    ByteBuilder b;
    b.Header(16).U16(3).Entry(258, VKF::VT_LONG, 1, 1).Entry(271, VKF::VT_LONG, 1, 2);
    b.Entry(305, VKF::VT_LONG, 1, 3).U16(0).U16(0); // next offset 0
    EXPECT_FALSE(Read(b.Get()));
    EXPECT_EQ(holder_.GetNodeCount(), 1u);
    EXPECT_TRUE(holder_.HasTag(258));
}

TEST_F(VKF_VisitorRead, AMovedSubFileStillReads) {
    MIREL::RZVKFDataHolder source;
    source.SetSubFile(2, ScanTypeChain(1026));
    ASSERT_TRUE(VkfTest::WriteDocument(source, path_));
    Bytes bytes = VkfTest::ReadFileBytes(path_);
    // Sub-file stream at 16 (34 bytes), its descriptor at 50.
    ASSERT_EQ(bytes.size(), 50u + 24 + 18);
    const Bytes nested(bytes.begin() + 16, bytes.begin() + 50);
    // Wiping the old place makes sure that a reader which ignored the descriptor and looked right
    // behind the header would find zeros.
    std::fill(bytes.begin() + 16, bytes.begin() + 50, 0);
    const auto moved = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), nested.begin(), nested.end());
    // The descriptor's first field is the offset, now 92, the old file length. memcpy writes it in
    // the machine's own byte order, which has to match the order of the file.
    std::memcpy(bytes.data() + 50, &moved, 4);
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ(holder_.GetSubFileScanType(2), 1026u);
}

TEST_F(VKF_VisitorRead, InfoOnlyReadsTheInfoSubFilesAndRawDataOnlyInside) {
    MIREL::RZVKFDataHolder source;
    const auto addRecord = [](VKF::VKF_Dir* directory) {
        auto list = std::make_unique<VKF::XT_RAWDATA>();
        list->AddRecord(std::make_unique<VkfTest::BlockRecord>(1030, 1, Bytes{1, 2, 3, 4, 5, 6}));
        directory->InsertNode(std::move(list), false);
    };
    // At the top level the info-only read keeps the list but leaves it without records; the same
    // record inside sub-file 1 is read in full.
    addRecord(source.GetDirectory());
    source.SetSubFile(1, ScanTypeChain(1024));
    addRecord(source.GetSubFile(1));
    source.SetSubFile(2, ScanTypeChain(1026));
    source.SetSubFile(3, ScanTypeChain(5));
    ASSERT_TRUE(RoundTrip(source, true));
    EXPECT_EQ(holder_.GetSubFileCount(), 2u);
    EXPECT_EQ(holder_.GetSubFile(3), nullptr);
    EXPECT_EQ(dynamic_cast<VKF::XT_RAWDATA*>(holder_.FindTag(287))->GetRecordCount(), 0u);
    const auto* inside = dynamic_cast<VKF::XT_RAWDATA*>(holder_.GetSubFile(1)->FindNode(287));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetRecordCount(), 1u);

    // The same source read in full brings back slot 3 and the top-level record, so it was the flag
    // that held them back. inside belongs to the earlier read and must not be used from here on.
    ASSERT_TRUE(RoundTrip(source, false));
    EXPECT_EQ(holder_.GetSubFileCount(), 3u);
    EXPECT_EQ(dynamic_cast<VKF::XT_RAWDATA*>(holder_.FindTag(287))->GetRecordCount(), 1u);
}

TEST_F(VKF_VisitorRead, NestedChainsOfSeveralDirectoriesRoundTrip) {
    MIREL::RZVKFDataHolder source;
    VKF::VKF_DirChain chain = ScanTypeChain(4);
    auto* second = new VKF::VKF_Dir;
    second->Link(chain.get(), nullptr);
    second->InsertNode(AnyTag::Text(273, "second"), false);
    VKF::VKF_DirChain inner = ScanTypeChain(1027);
    inner->InsertNode(AnyTag::Text(274, "deep"), false);
    // Two levels deep: slot 11 holds a chain of two directories, and the second of them holds its
    // own sub-file in slot 7.
    second->SetSubFile(7, std::move(inner));
    source.SetSubFile(11, std::move(chain));
    ASSERT_TRUE(RoundTrip(source));
    VKF::VKF_Dir* sub = holder_.GetSubFile(11);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->GetNext(), nullptr);
    EXPECT_EQ(sub->GetNext()->GetPrevious(), sub);
    EXPECT_EQ(Tag(sub->GetNext(), 273)->GetText(), "second");
    EXPECT_EQ(sub->GetNext()->GetSubFileScanType(7), 1027u);
    EXPECT_EQ(Tag(sub->GetNext()->GetSubFile(7), 274)->GetText(), "deep");
}

TEST_F(VKF_VisitorRead, ContainersRoundTrip) {
    using Section = VkfTest::ContainerRecord::Section;
    MIREL::RZVKFDataHolder source;
    auto list = std::make_unique<VKF::XT_RAWDATA>();
    // For fixed-size items the NUL is part of the 3 bytes, so the strings need an explicit length;
    // a plain literal would stop before it. Items come back without it, and the empty third
    // section keeps its place.
    list->AddRecord(std::make_unique<VkfTest::ContainerRecord>(std::vector<Section>{
        {true, 3, {std::string("ab\0", 3), std::string("cd\0", 3)}},
        {false, 0, {"hello", "", "xyz"}},
        {false, 0, {}},
    }));
    source.InsertNode(std::move(list), false);
    ASSERT_TRUE(RoundTrip(source));
    const auto* read = dynamic_cast<VkfTest::ContainerRecord*>(
        dynamic_cast<VKF::XT_RAWDATA*>(holder_.FindTag(287))->GetRecord(0));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetSections().size(), 3u);
    EXPECT_EQ(read->GetSections()[0].items, (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(read->GetSections()[1].items, (std::vector<std::string>{"hello", "", "xyz"}));
    EXPECT_TRUE(read->GetSections()[2].items.empty());
    EXPECT_FALSE(read->HasReadError());
}

} // namespace
