/*
 * Checks VKF writing byte by byte: each layout test fills a holder, writes it into a temporary
 * folder and compares the file with bytes put together by hand in a ByteBuilder. The expected
 * offsets follow from fixed sizes: 16 bytes for a header, 2 + 12 per entry + 4 for a directory, 24
 * for a chunk descriptor. Another test makes a node fail during the write and looks at what
 * remains in the folder. The last tests bypass the writer and drive a visitor directly, comparing
 * its error count and completeness after balanced and broken call sequences.
 */
#include "VkfTestFiles.h"
#include "VkfTestTags.h"
#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/VKF_Visitor.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using VkfTest::AnyTag;
using VkfTest::ByteBuilder;
using VkfTest::Bytes;

constexpr std::uint16_t kTag = 273;

// The bytes of a document of one directory holding one node.
Bytes WriteOne(std::unique_ptr<VKF::VKF_Node> node) {
    // Declared first, so the folder is destroyed last, after the bytes have been read into the
    // return value.
    VkfTest::TempFolder folder;
    MIREL::RZVKFDataHolder holder;
    EXPECT_TRUE(holder.InsertNode(std::move(node), false));
    const std::string path = folder.Path("one.vkf");
    EXPECT_TRUE(VkfTest::WriteDocument(holder, path));
    return VkfTest::ReadFileBytes(path);
}

// Header, the value bytes, then the one-entry directory, which ends the file.
Bytes Expected(const Bytes& values, std::uint16_t type, std::uint32_t count, const Bytes& field) {
    ByteBuilder b;
    // The directory starts right behind the values: for "abcd", its NUL and a pad that is 16 + 6 =
    // 22. The caller must therefore include the pad byte in the values.
    b.Header(static_cast<std::uint32_t>(16 + values.size())).Raw(values);
    b.U16(1).InlineEntry(kTag, type, count, field).U32(0);
    return b.Get();
}

// An out-of-line entry keeps a file offset in its four value bytes. The cases below pass 16, the
// first byte after the header, which gives 10 00 00 00 in hex.
Bytes Le32(std::uint32_t v) { return ByteBuilder().U32(v).Get(); }

TEST(VKF_VisitorWrite, GoldenLayoutsOfSmallValues) {
    const float one = 1.5f;
    Bytes floatBytes(4);
    // Copies the host's byte order, which agrees with the "II" file on a little-endian host.
    std::memcpy(floatBytes.data(), &one, 4);
    const struct {
        const char* name;
        // A factory instead of a node, because WriteOne moves the node into its holder.
        std::function<std::unique_ptr<VKF::VKF_Node>()> make;
        Bytes expected;
    } cases[] = {
        {"abc is inline with its NUL, count 4", [] { return AnyTag::Text(kTag, "abc"); },
         Expected({}, VKF::VT_ASCII, 4, {'a', 'b', 'c', 0})},
        {"abcd goes out of line as 5 bytes and a pad", [] { return AnyTag::Text(kTag, "abcd"); },
         Expected({'a', 'b', 'c', 'd', 0, 0}, VKF::VT_ASCII, 5, Le32(16))},
        {"the empty text is inline, count 1", [] { return AnyTag::Text(kTag, "", VKF::VT_UTF8); },
         Expected({}, VKF::VT_UTF8, 1, {})},
        {"7 undefined bytes take 8",
         [] {
             // Seven bytes exceed the four of the value field, so they go to offset 16. A zero pad
             // makes the length even, while the count stays 7.
             return std::make_unique<AnyTag>(kTag, VKF::VT_UNDEFINED, Bytes{1, 2, 3, 4, 5, 6, 7});
         },
         Expected({1, 2, 3, 4, 5, 6, 7, 0}, VKF::VT_UNDEFINED, 7, Le32(16))},
        {"8 undefined bytes take 8",
         [] {
             return std::make_unique<AnyTag>(kTag, VKF::VT_UNDEFINED, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
         },
         Expected({1, 2, 3, 4, 5, 6, 7, 8}, VKF::VT_UNDEFINED, 8, Le32(16))},
        {"4 bytes are inline",
         [] {
             // Exactly four bytes still fit the value field, so the directory follows the header
             // at 16.
             return std::make_unique<AnyTag>(kTag, VKF::VT_BYTE, Bytes{9, 8, 7, 6});
         },
         Expected({}, VKF::VT_BYTE, 4, {9, 8, 7, 6})},
        {"one LONG is inline",
         [] { return std::make_unique<AnyTag>(kTag, VKF::VT_LONG, std::vector<std::uint32_t>{0x01020304}); },
         Expected({}, VKF::VT_LONG, 1, {4, 3, 2, 1})},
        {"two LONGs are written out of line",
         [] {
             // 2 * 4 = 8 bytes do not fit the field, which holds the offset 16 instead; the
             // directory moves to 24.
             return std::make_unique<AnyTag>(kTag, VKF::VT_LONG, std::vector<std::uint32_t>{5, 6});
         },
         Expected({5, 0, 0, 0, 6, 0, 0, 0}, VKF::VT_LONG, 2, Le32(16))},
        {"one SHORT sits in the low two bytes",
         [] { return std::make_unique<AnyTag>(kTag, VKF::VT_SHORT, std::vector<std::uint16_t>{7}); },
         Expected({}, VKF::VT_SHORT, 1, {7, 0, 0, 0})},
        {"one FLOAT is always out of line",
         [] { return std::make_unique<AnyTag>(kTag, VKF::VT_FLOAT, std::vector<float>{1.5f}); },
         Expected(floatBytes, VKF::VT_FLOAT, 1, Le32(16))},
        {"no elements store nothing",
         [] { return std::make_unique<AnyTag>(kTag, VKF::VT_DOUBLE, std::vector<double>{}); },
         Expected({}, VKF::VT_DOUBLE, 0, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteOne(c.make()), c.expected);
    }
}

// The first directory takes 2 + 12 + 4 = 18 bytes from 16, so the second starts at 34, the number
// expected in the first one's link field. The second one's link is 0 although an empty directory
// hangs behind it.
TEST(VKF_VisitorWrite, TwoDirectoriesAreLinkedFromTheHeaderAndFromEachOther) {
    VkfTest::TempFolder folder;
    MIREL::RZVKFDataHolder holder;
    holder.InsertNode(AnyTag::Text(kTag, "ab"), false);
    auto* second = new VKF::VKF_Dir;
    second->Link(holder.GetDirectory(), nullptr);
    second->InsertNode(std::make_unique<AnyTag>(290, VKF::VT_LONG, std::vector<std::uint32_t>{3}), false);
    auto* empty = new VKF::VKF_Dir;
    empty->Link(second, nullptr); // written as nothing, and not linked
    const std::string path = folder.Path("two.vkf");
    ASSERT_TRUE(VkfTest::WriteDocument(holder, path));
    ByteBuilder b;
    b.Header(16).U16(1).InlineEntry(kTag, VKF::VT_ASCII, 3, {'a', 'b', 0}).U32(34);
    b.U16(1).InlineEntry(290, VKF::VT_LONG, 1, {3}).U32(0);
    EXPECT_EQ(VkfTest::ReadFileBytes(path), b.Get());
}

// Expected layout: sub-file stream at 16 to 49, its descriptor to 73, the record's value to 79,
// two raw-data descriptors to 127, the document's directory from 128. Offsets inside the sub-file
// count from its own start, so its header says 16 for a directory that lies at 32 in the file.
TEST(VKF_VisitorWrite, RawDataAndSubFileDescriptors) {
    VkfTest::TempFolder folder;
    MIREL::RZVKFDataHolder holder;
    auto list = std::make_unique<VKF::XT_RAWDATA>();
    list->AddRecord(std::make_unique<VkfTest::BlockRecord>(1030, 2, Bytes{1, 2, 3, 4, 5}));
    // A null record keeps its place in the list: entry 287 counts 2, and the second descriptor is
    // all zeros.
    list->AddRecord(nullptr);
    holder.InsertNode(std::move(list), false);
    VKF::VKF_DirChain chain = VKF::MakeDirChain();
    auto scanType = std::make_unique<VKF::XT_SCANTYPE>();
    // Expected twice: as the inline bytes 00 04 of tag 254 and in the sub-file's descriptor at 50.
    scanType->SetValue(1024);
    chain->InsertNode(std::move(scanType), false);
    holder.SetSubFile(1, std::move(chain));
    const std::string path = folder.Path("raw.vkf");
    ASSERT_TRUE(VkfTest::WriteDocument(holder, path));

    ByteBuilder b;
    b.Header(0); // patched below
    // Sub-file stream at 16: its header, then its directory (34 bytes).
    b.Header(16).U16(1).InlineEntry(254, VKF::VT_LONG, 1, {0x00, 0x04}).U32(0);
    // Its descriptor at 50.
    b.U32(16).U32(34).U32(1).U32(1024).U32(0).U16(0).U16(0);
    // The record's value at 74, padded; then the two raw-data descriptors at 80.
    b.Raw({1, 2, 3, 4, 5, 0});
    // The second field is the padded size 6, the fifth the true length 5. The shift binds tighter
    // than the or, so kind 1030 and sub-index 2 pack into 1030 * 65536 + 2 = 67502082.
    b.U32(74).U32(6).U32(0).U32(1030u << 16 | 2).U32(5).U16(287).U16(VKF::VT_UNDEFINED);
    b.Raw(Bytes(24, 0));
    // The document's directory at 128.
    b.U16(2).Entry(255, VKF::VT_DATACHUNKS, 1, 50).Entry(287, VKF::VT_DATACHUNKS, 2, 80).U32(0);
    // The directory offset sits at byte 12, after eight bytes of signature, two of byte order and
    // two of version.
    b.PatchU32(12, 128);
    EXPECT_EQ(VkfTest::ReadFileBytes(path), b.Get());
}

// A tag whose value cannot be written: the write fails and the target file
// keeps its old contents.
class BrokenTag : public VKF::VKF_Node {
public:
    std::uint16_t GetTagId() const override { return 290; }
    // Announces two elements but passes no data for them.
    void Accept(VKF::AVKF_Visitor* visitor) override { visitor->WriteLONG(2, nullptr); }
};

TEST(VKF_VisitorWrite, AFailedWriteLeavesTheOldFileInPlace) {
    VkfTest::TempFolder folder;
    const std::string path = folder.Path("keep.vkf");
    VkfTest::WriteFileBytes(path, {'o', 'l', 'd'});
    MIREL::RZVKFDataHolder holder;
    holder.InsertNode(std::make_unique<BrokenTag>(), false);
    EXPECT_FALSE(VkfTest::WriteDocument(holder, path));
    EXPECT_EQ(VkfTest::ReadFileBytes(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")), {}), 1)
        << "no temporary file is left behind";
    // The folder "missing" does not exist, so the target cannot be created; this too is reported
    // by false.
    EXPECT_FALSE(VkfTest::WriteDocument(holder, folder.Path("missing/x.vkf")));
}

} // namespace

namespace {

// A visitor on an anonymous temporary file.
struct ScratchFile {
    // A tmpfile is removed when it is closed, which the deleter does at the end of each case.
    std::unique_ptr<FILE, int (*)(FILE*)> file{std::tmpfile(), std::fclose};
};

TEST(VKF_VisitorErrors, EachBrokenRuleIsCounted) {
    const struct {
        const char* name;
        std::function<void(VKF::VKF_Visitor&, VKF::VKF_Dir&)> run;
        std::uint32_t errors;
        bool complete;
    } cases[] = {
        {"a balanced pass has no errors",
         [](VKF::VKF_Visitor& v, VKF::VKF_Dir& d) {
             v.WriteHeader();
             VKF::WriteChain(&v, &d);
             v.EndStream();
         },
         0, true},
        {"a stream left open is incomplete", [](VKF::VKF_Visitor& v, VKF::VKF_Dir&) { v.WriteHeader(); }, 0,
         false},
        {"an entry table left open at the end of the stream",
         [](VKF::VKF_Visitor& v, VKF::VKF_Dir& d) {
             // The missing EndDirectory costs one error, yet EndStream closes the stream, so the
             // pass still counts as complete.
             v.WriteHeader();
             v.BeginDirectory(&d);
             v.EndStream();
         },
         1, true},
        {"a directory whose entries were not all visited",
         [](VKF::VKF_Visitor& v, VKF::VKF_Dir& d) {
             // The directory holds one node, but no entry is written between begin and end.
             v.WriteHeader();
             v.BeginDirectory(&d);
             v.EndDirectory(&d);
             v.EndStream();
         },
         1, true},
        {"a value written with no current entry",
         [](VKF::VKF_Visitor& v, VKF::VKF_Dir&) {
             const std::uint32_t value = 1;
             v.WriteLONG(1, &value);
         },
         1, true},
        {"a getter of the wrong type",
         [](VKF::VKF_Visitor& v, VKF::VKF_Dir&) {
             const float* data = nullptr;
             // Starts at 7 so that the check for 0 shows that the failing getter resets the count.
             std::uint32_t count = 7;
             v.GetFLOAT(data, count);
             EXPECT_EQ(count, 0u);
         },
         1, true},
        {"a NOTYPE value with elements", [](VKF::VKF_Visitor& v, VKF::VKF_Dir&) { v.WriteNOTYPE(2); }, 1,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the visitor, so the file is closed only after the visitor is gone.
        ScratchFile scratch;
        VKF::VKF_Visitor visitor(scratch.file.get(), nullptr);
        VKF::VKF_Dir directory;
        // With its NUL the text takes 5 bytes, too many for the value field, so the balanced case
        // covers an out-of-line value as well.
        directory.InsertNode(AnyTag::Text(kTag, "text"), false);
        c.run(visitor, directory);
        EXPECT_EQ(visitor.IsComplete(), c.complete);
        // An open stream counts as one more error: the case with 0 errors that is not complete
        // expects a count of 1.
        EXPECT_EQ(visitor.GetErrorCount(), c.errors + (c.complete ? 0 : 1));
    }
}

TEST(VKF_VisitorErrors, AVisitorWithoutFileFailsEveryPass) {
    VKF::VKF_Visitor visitor;
    EXPECT_TRUE(visitor.HasErrors());
    EXPECT_FALSE(visitor.ReadHeader());
}

} // namespace
