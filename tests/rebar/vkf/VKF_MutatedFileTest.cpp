/*
 * Drives the reader with streams that are cut, altered or built to contradict themselves, then
 * looks at what is left in the holder. The fixture writes the bytes to a temporary file and reads
 * them into one holder that the reads of a test share. Streams come either from a well-formed
 * document or from builders that lay out header, data, descriptors and directory by hand. In those
 * layouts the header takes 16 bytes, a sub-file or record descriptor 24 and a directory with one
 * entry 18.
 */
#include "VkfTestFiles.h"
#include "VkfTestTags.h"
#include "rebar/vkf/VKF_Visitor.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"

#include <gtest/gtest.h>

#include <random>

// Broken and hostile files: each must read as an error (or, where a fault is
// repaired, as the stated value) without a crash, a hang, a read past a
// buffer or a huge allocation. This program runs under ASan as well.
namespace {

using VkfTest::AnyTag;
using VkfTest::ByteBuilder;
using VkfTest::Bytes;

class VKF_MutatedFile : public ::testing::Test {
protected:
    bool Read(const Bytes& bytes) {
        VkfTest::WriteFileBytes(path_, bytes);
        return VkfTest::ReadDocument(path_, holder_);
    }

    // A document with every structure the reader walks.
    Bytes GoodFile() {
        using Section = VkfTest::ContainerRecord::Section;
        MIREL::RZVKFDataHolder source;
        source.InsertNode(AnyTag::Text(273, "a name long enough"), false);
        source.InsertNode(std::make_unique<AnyTag>(264, VKF::VT_SHORT, std::vector<std::uint16_t>{1, 2, 3}),
                          false);
        auto list = std::make_unique<VKF::XT_RAWDATA>();
        list->AddRecord(std::make_unique<VkfTest::BlockRecord>(4, 0, Bytes(40, 7)));
        list->AddRecord(std::make_unique<VkfTest::ContainerRecord>(std::vector<Section>{
            {true, 2, {std::string("a\0", 2), std::string("b\0", 2)}}, {false, 0, {"free", "items"}}}));
        source.InsertNode(std::move(list), false);
        VKF::VKF_DirChain chain = VKF::MakeDirChain();
        chain->InsertNode(std::make_unique<AnyTag>(258, VKF::VT_LONG, std::vector<std::uint32_t>{1, 2}),
                          false);
        source.SetSubFile(3, std::move(chain));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return bytes.
        EXPECT_TRUE(VkfTest::WriteDocument(source, path_));
        return VkfTest::ReadFileBytes(path_);
    }

    VkfTest::TempFolder folder_;
    std::string path_ = folder_.Path("broken.vkf");
    MIREL::RZVKFDataHolder holder_;
};

TEST_F(VKF_MutatedFile, EveryTruncationFails) {
    const Bytes good = GoodFile();
    ASSERT_TRUE(Read(good));
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(Read(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))))
            << "cut at " << length;
    }
}

TEST_F(VKF_MutatedFile, DirectoryChainsThatLoopEnd) {
    ByteBuilder self;
    // The directory fills bytes 16 to 33 (2 for the count, 12 for the entry, 4 for the next
    // offset), and that next offset names 16, its own start.
    self.Header(16).U16(1).Entry(258, VKF::VT_LONG, 1, 5).U32(16);
    EXPECT_FALSE(Read(self.Get()));
    // The read that found the loop leaves one empty directory and stops.
    const VKF::VKF_Dir* second = holder_.GetDirectory()->GetNext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetNodeCount(), 0u);
    EXPECT_EQ(second->GetNext(), nullptr);

    ByteBuilder pair;
    pair.Header(16).U16(1).Entry(258, VKF::VT_LONG, 1, 5).U32(34);
    // Starts at 34, where the first directory ends, and points back to 16. The loop shows up one
    // step later than above, so the empty directory is the third in the chain.
    pair.U16(1).Entry(259, VKF::VT_LONG, 1, 6).U32(16);
    EXPECT_FALSE(Read(pair.Get()));
    ASSERT_NE(holder_.GetDirectory()->GetNext(), nullptr);
    EXPECT_TRUE(holder_.GetDirectory()->GetNext()->HasNode(259));
    ASSERT_NE(holder_.GetDirectory()->GetNext()->GetNext(), nullptr);
    EXPECT_EQ(holder_.GetDirectory()->GetNext()->GetNext()->GetNext(), nullptr);
}

// A file whose one directory holds a sub-file descriptor.
Bytes WithSubFileDescriptor(std::uint32_t offset, std::uint32_t length, std::uint32_t slot = 1) {
    ByteBuilder nested;
    nested.Header(16).U16(1).Entry(258, VKF::VT_LONG, 1, 5).U32(0);
    ByteBuilder b;
    // The nested stream of 34 bytes lies at 16, its descriptor at 50 and the directory at 74.
    // Offsets inside the nested stream count from its own header, which is why its directory
    // offset is 16 too.
    b.Header(16 + 34 + 24).Raw(nested.Get());
    b.U32(offset).U32(length).U32(slot).U32(9999).U32(0).U32(0);
    b.U16(1).Entry(255, VKF::VT_DATACHUNKS, 1, 50).U32(0);
    return b.Get();
}

TEST_F(VKF_MutatedFile, SubFilesMustLieInsideTheirStream) {
    ASSERT_TRUE(Read(WithSubFileDescriptor(16, 34)));
    ASSERT_NE(holder_.GetSubFile(1), nullptr);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"a sub-file at its own header", WithSubFileDescriptor(0, 34)},
        {"a sub-file running past the file", WithSubFileDescriptor(16, 300)},
        {"a sub-file whose end overflows 32 bits", WithSubFileDescriptor(16, 0xFFFFFFF8u)},
        {"a slot number that would size a huge array", WithSubFileDescriptor(16, 34, 0xFFFFFFFFu)},
    };
    // The file is 92 bytes long. 16 + 300 runs past it, while 16 + 0xFFFFFFF8 wraps to 8 in 32
    // bits and would pass a plain comparison with the file length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(c.bytes));
        // The slot filled by the good read above is empty again, so a failed read does not keep
        // the sub-file of an earlier one.
        EXPECT_EQ(holder_.GetSubFileCount(), 0u);
    }
}

TEST_F(VKF_MutatedFile, NestingDeeperThanTheCapIsRefusedWithoutRecursingOn) {
    // Each level wraps the one inside it: header, inner stream, descriptor,
    // directory. Built from the innermost out.
    Bytes stream = ByteBuilder().Header(0).Get();
    const int depth = 200;
    // A round adds 16 + 24 + 18 = 58 bytes, so 200 levels come to 16 + 200 * 58 = 11616 bytes: a
    // small file with deep nesting.
    for (int level = 0; level < depth; ++level) {
        ByteBuilder outer;
        outer.Header(static_cast<std::uint32_t>(16 + stream.size() + 24)).Raw(stream);
        outer.U32(16).U32(static_cast<std::uint32_t>(stream.size())).U32(0).U32(9999).U32(0).U32(0);
        outer.U16(1).Entry(255, VKF::VT_DATACHUNKS, 1, static_cast<std::uint32_t>(16 + stream.size())).U32(0);
        stream = outer.Get();
    }
    EXPECT_FALSE(Read(stream));
    int levels = 0;
    for (VKF::VKF_Dir* d = holder_.GetDirectory(); d && d->GetSubFile(0); d = d->GetSubFile(0)) {
        ++levels;
    }
    EXPECT_GT(levels, 0);
    EXPECT_LE(levels, static_cast<int>(VKF::VKF_Visitor::kMaxNesting));
}

TEST_F(VKF_MutatedFile, CountsWhoseSizeOverflowsAreRefused) {
    const struct {
        const char* name;
        std::uint16_t type;
        std::uint32_t count;
    } cases[] = {
        {"LONG count times 4 wraps to 4", VKF::VT_LONG, 0x40000001u},
        {"DOUBLE count times 8 wraps to 8", VKF::VT_DOUBLE, 0x20000001u},
        {"descriptor count times 24 wraps", VKF::VT_DATACHUNKS, 0x0AAAAAABu},
        {"a text as long as the address space", VKF::VT_ASCII, 0xFFFFFFFFu},
    };
    // Only 8 bytes of data lie at offset 16, so a size worked out in 32 bits could seem to fit:
    // 0x0AAAAAAB * 24 is 4294967304, which wraps to 8.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuilder b;
        b.Header(24).U32(0x01020304).U32(0x05060708);
        b.U16(1).Entry(c.type == VKF::VT_DATACHUNKS ? 287 : 258, c.type, c.count, 16).U32(0);
        EXPECT_FALSE(Read(b.Get()));
    }
    EXPECT_FALSE(Read(ByteBuilder().Header(16).U16(0xFFFF).Get()))
        << "a 20-byte file announcing 65535 entries";
}

// A file whose raw-data list holds one container value of these bytes.
Bytes WithContainer(const Bytes& container) {
    ByteBuilder b;
    b.Header(0).Raw(container);
    const auto descriptor = static_cast<std::uint32_t>(b.Size());
    b.U32(16).U32(static_cast<std::uint32_t>(container.size())).U32(0);
    b.U32(std::uint32_t{VkfTest::ContainerRecord::kKind} << 16)
        .U32(static_cast<std::uint32_t>(container.size()));
    b.U16(287).U16(VKF::VT_VARCONTAINER);
    const auto directory = static_cast<std::uint32_t>(b.Size());
    b.U16(1).Entry(287, VKF::VT_DATACHUNKS, 1, descriptor).U32(0);
    // The header was written with 0 because the directory's place depends on the container's size;
    // byte 12 holds that offset. A container of 14 bytes puts the descriptor at 30 and the
    // directory at 54.
    b.PatchU32(12, directory);
    return b.Get();
}

TEST_F(VKF_MutatedFile, ContainerCountsNeverAnnounceMoreThanTheBytesHold) {
    const struct {
        const char* name;
        Bytes container;
    } cases[] = {
        {"four billion sections", ByteBuilder().U32(0xFFFFFFFFu).U32(0).Get()},
        {"two billion variable items", ByteBuilder().U32(1).U32(0x7FFFFFFFu).U16(1).U32(1).Get()},
        {"fixed items larger than the container", ByteBuilder().U32(1).U32(2).U16(0).U32(1000).Get()},
        {"fixed items of no size", ByteBuilder().U32(1).U32(0x7FFFFFFFu).U16(0).U32(0).Get()},
        {"an item running past the end", ByteBuilder().U32(1).U32(1).U16(1).U32(50).U32(0).Get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(WithContainer(c.container)));
        const auto* list = dynamic_cast<VKF::XT_RAWDATA*>(holder_.FindTag(287));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetRecordCount(), 1u);
        const auto* record = static_cast<VkfTest::ContainerRecord*>(list->GetRecord(0));
        // No count may exceed the container's size in bytes: 0x7FFFFFFF items in 14 bytes must be
        // turned down before anything is sized by it.
        for (std::uint32_t announced : record->GetAnnouncedCounts()) {
            EXPECT_LE(announced, c.container.size());
        }
        EXPECT_TRUE(record->GetSections().empty()) << "a partly read record is not kept";
    }
}

TEST_F(VKF_MutatedFile, ATextWithoutItsNulEndsInsideItsCount) {
    ByteBuilder b;
    // Six letters and no NUL, with a count of 6: the last byte gives way to the terminator, which
    // leaves abcde.
    b.Header(22).Text("abcdef");
    b.U16(1).Entry(273, VKF::VT_ASCII, 6, 16).U32(0);
    ASSERT_TRUE(Read(b.Get()));
    EXPECT_EQ(dynamic_cast<AnyTag*>(holder_.FindTag(273))->GetText(), "abcde");
}

TEST_F(VKF_MutatedFile, RandomByteDamageNeverCrashes) {
    const Bytes good = GoodFile();
    // The fixed seed makes the damage the same on each run with the same standard library, so a
    // failing round can be repeated.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::size_t> position(0, good.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    int failures = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes damaged = good;
        // One to four writes a round. A draw may repeat a position or the old value, and damage to
        // plain data bytes can still read well, so a round is not bound to fail.
        for (int k = 0; k < 1 + round % 4; ++k) {
            damaged[position(random)] = static_cast<std::uint8_t>(value(random));
        }
        failures += Read(damaged) ? 0 : 1;
        ASSERT_NE(holder_.GetDirectory(), nullptr);
    }
    EXPECT_GT(failures, 500) << "most damage must be noticed";
}

} // namespace
