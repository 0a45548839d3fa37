/*
 * Checks the VKF tag classes from three sides: values set and read in memory, values written to a
 * file and read back, and raw entry bytes given to the reader. Describe turns a node into text,
 * and TagCases pairs an id with its default text, a change and the text after it, so one loop can
 * cover all the listed ids. The round trip fills one RZVKFDataHolder, writes it to a temporary
 * folder and loads it into a second holder through RZReaderVKF, which is given a VKF_Library.
 * Other tests build a small file by hand or look at the packed value inside a written entry.
 */
#include "rebar/factory/VKF_Library.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/tags/XT_Flag.h"
#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_POINTSPERMILLIMETER.h"
#include "rebar/tags/XT_QS_TRIGGER.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/RZReaderVKF.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using VkfTest::Bytes;
using VkfTest::TempFolder;

// A readable form of any tag's value, so that one table covers every class.
std::string Describe(const VKF::VKF_Node* node) {
    // A cast yields null when the node is of another class, so the first branch that matches
    // decides. A null node matches none and comes out as "?", so a lost tag shows up as a mismatch
    // and not as a crash.
    if (auto* n = dynamic_cast<const VKF::XT_Number<std::uint16_t>*>(node)) {
        return std::to_string(n->GetValue());
    }
    // XT_QS_TRIGGER has no branch of its own and is described here by its packed number: the bytes
    // 1, 2, 3 give 0xFF030201, which is 4278387201.
    if (auto* n = dynamic_cast<const VKF::XT_Number<std::uint32_t>*>(node)) {
        return std::to_string(n->GetValue());
    }
    if (auto* n = dynamic_cast<const VKF::XT_Number<std::int32_t>*>(node)) {
        return std::to_string(n->GetValue());
    }
    if (auto* n = dynamic_cast<const VKF::XT_SCANTYPE*>(node)) {
        return std::to_string(n->GetValue());
    }
    if (auto* n = dynamic_cast<const VKF::XT_Text*>(node)) {
        return n->GetText();
    }
    if (auto* n = dynamic_cast<const VKF::XT_DATETIME*>(node)) {
        return n->GetText();
    }
    if (auto* n = dynamic_cast<const VKF::XT_Flag*>(node)) {
        return n->IsSet() ? "set" : "clear";
    }
    if (auto* n = dynamic_cast<const VKF::XT_POINTSPERMILLIMETER*>(node)) {
        return std::to_string(n->GetNumerator()) + "/" + std::to_string(n->GetDenominator());
    }
    if (auto* n = dynamic_cast<const VKF::XT_DIAMETERINDEX*>(node)) {
        // The sign tells a pair from a single index: "3+5" is two indexes, "10=10" is one index
        // whose effective second repeats the first.
        return std::to_string(n->GetFirstIndex()) + (n->IsPair() ? "+" : "=") +
               std::to_string(n->GetEffectiveSecondIndex());
    }
    if (auto* n = dynamic_cast<const VKF::XT_DIAMETERINDEX_USE*>(node)) {
        // Both halves are present even when unused, so "-second" means the second alone and "--"
        // means neither.
        return std::string(n->IsFirstUsed() ? "first" : "-") + (n->IsSecondUsed() ? "second" : "-");
    }
    if (auto* n = dynamic_cast<const VKF::XT_SUBFILETYPE*>(node)) {
        return std::to_string(n->GetSubFileCount()) + " sub-files";
    }
    if (auto* n = dynamic_cast<const VKF::XT_RAWDATA*>(node)) {
        return std::to_string(n->GetRecordCount()) + " records";
    }
    return "?";
}

// Wraps a change to one tag class as a function on the base node, so that changes to different
// classes fit in one table. The cast is to a reference: a table row that names the wrong class
// throws std::bad_cast instead of silently changing nothing.
template <typename Tag> std::function<void(VKF::VKF_Node*)> Set(std::function<void(Tag&)> change) {
    return [change](VKF::VKF_Node* node) { change(dynamic_cast<Tag&>(*node)); };
}

// One row of the round trip. byDefault is what Describe must give for a freshly created tag,
// changed what it must give once change has run on it.
struct TagCase {
    std::uint16_t id;
    const char* byDefault;
    std::function<void(VKF::VKF_Node*)> change;
    const char* changed;
};

using Long = VKF::XT_Number<std::uint32_t>;
using Short = VKF::XT_Number<std::uint16_t>;
using SignedLong = VKF::XT_Number<std::int32_t>;

// The cast in Set is to the 32-bit number class, so using SetLong on a 16-bit tag throws; the
// choice between SetLong and SetShort thus also checks the width of the tag.
std::function<void(VKF::VKF_Node*)> SetLong(std::uint32_t value) {
    return Set<Long>([value](Long& tag) { tag.SetValue(value); });
}
std::function<void(VKF::VKF_Node*)> SetShort(std::uint16_t value) {
    return Set<Short>([value](Short& tag) { tag.SetValue(value); });
}
// The lambda keeps the pointer and not the characters, so the text must live as long as the table.
// The string literals passed in TagCases do.
std::function<void(VKF::VKF_Node*)> SetText(const char* text) {
    return Set<VKF::XT_Text>([text](VKF::XT_Text& tag) { tag.SetText(text); });
}
std::function<void(VKF::VKF_Node*)> SetFlag(bool flag) {
    return Set<VKF::XT_Flag>([flag](VKF::XT_Flag& tag) { tag.SetFlag(flag); });
}

// A sub-file of one directory that holds its scan type.
VKF::VKF_DirChain ScanTypeChain(std::uint32_t scanType) {
    VKF::VKF_DirChain chain = VKF::MakeDirChain();
    auto node = std::make_unique<VKF::XT_SCANTYPE>();
    // The value has to be set before the move below, which leaves node empty.
    node->SetValue(scanType);
    chain->InsertNode(std::move(node), false);
    return chain;
}

const std::vector<TagCase>& TagCases() {
    // Built once, on the first call, and shared by later ones. The ids run from 254 to 307 without
    // 271 and 305, which makes 54 - 2 = 52 rows; a new row also changes the two counts in the
    // round trip test.
    static const std::vector<TagCase> cases = {
        {254, "0", Set<VKF::XT_SCANTYPE>([](auto& t) { t.SetValue(1026); }), "1026"},
        {255, "0 sub-files", Set<VKF::XT_SUBFILETYPE>([](auto& t) { t.SetSubFile(3, ScanTypeChain(1026)); }),
         "1 sub-files"},
        {256, "2", SetShort(7), "7"},
        {257, "", SetText("O-12345"), "O-12345"},
        {258, "0", SetLong(600), "600"},
        {259, "0", SetLong(250), "250"},
        {260, "2/3", Set<VKF::XT_POINTSPERMILLIMETER>([](auto& t) { t.SetValue(5, 4); }), "5/4"},
        {261, "100", SetLong(300), "300"},
        {262, "0", Set<SignedLong>([](auto& t) { t.SetValue(-1200); }), "-1200"},
        {263, "0", Set<SignedLong>([](auto& t) { t.SetValue(2400); }), "2400"},
        {264, "1", SetShort(3), "3"},
        {265, "1", SetShort(4), "4"},
        {266, "3", SetLong(5), "5"},
        {267, "3", SetLong(2), "2"},
        {268, "1", SetLong(3), "3"},
        {269, "1", SetLong(2), "2"},
        {270, "1", SetLong(12), "12"},
        {272, "", SetText("ISO-8859-1"), "ISO-8859-1"},
        {273, "", SetText("Deck \xC3\xA9tage 3"), "Deck \xC3\xA9tage 3"},
        {274, "", SetText("abc"), "abc"},
        {275, "Mirelscan MR 50 PC Software", SetText(""), ""},
        {276, "5.6.1.2", SetText("5.7"), "5.7"},
        {277, VKF::XT_AUTHOR::kDefault, SetText("Site team"), "Site team"},
        {278, VKF::XT_COPYRIGHT::kDefault, SetText("(c)"), "(c)"},
        {279, "2002-01-01 12:00:00",
         Set<VKF::XT_DATETIME>([](auto& t) { t.SetDateTime(2011, 7, 14, 9, 30, 5); }), "2011-07-14 09:30:05"},
        {280, "", SetText("J. Doe"), "J. Doe"},
        {281, "", SetText("City works"), "City works"},
        {282, "", SetText("Bridge A7"), "Bridge A7"},
        {283, "", SetText("Second layer"), "Second layer"},
        {284, "", SetText("P-17"), "P-17"},
        {285, "", SetText("/scans/P-17"), "/scans/P-17"},
        {286, "0", SetLong(2), "2"},
        {287, "0 records", [](VKF::VKF_Node*) {}, "0 records"},
        {288, "254=254", Set<VKF::XT_DIAMETERINDEX>([](auto& t) { t.SetIndexPair(3, 5); }), "3+5"},
        {289, "--", Set<VKF::XT_DIAMETERINDEX_USE>([](auto& t) { t.SetSecond(true); }), "-second"},
        {290, "0", SetLong(1), "1"},
        {291, "0", SetLong(1), "1"},
        {292, "clear", SetFlag(true), "set"},
        {293, "set", SetFlag(false), "clear"},
        {294, "1", SetLong(2), "2"},
        {295, "1", SetLong(2), "2"},
        {296, "1", SetLong(3), "3"},
        {297, "1", SetLong(4), "4"},
        {298, "0", SetLong(3), "3"},
        {299, "0", SetLong(40), "40"},
        {300, "2", SetLong(1), "1"},
        {301, "clear", SetFlag(true), "set"},
        {302, "2", SetLong(1), "1"},
        {303, "clear", SetFlag(true), "set"},
        {304, "1", SetLong(2), "2"},
        {306, "100", Set<VKF::XT_QS_TRIGGER>([](auto& t) { t.SetBytes(1, 2, 3); }), "4278387201"},
        {307, "100", SetLong(80), "80"},
    };
    return cases;
}

// Every tag, in its default state or changed, is written and read back
// through the library with the same value.
TEST(Tags, EveryTagRoundTripsWithDefaultAndChangedValue) {
    TempFolder folder;
    VKF::VKF_Library library;
    ASSERT_EQ(TagCases().size(), 52u);
    // The first pass writes untouched tags, the second changed ones. Both use the same path, so
    // the second pass writes over the file of the first.
    for (const bool changed : {false, true}) {
        MIREL::RZVKFDataHolder written;
        for (const TagCase& c : TagCases()) {
            std::unique_ptr<VKF::VKF_Node> node = library.CreateTag(c.id);
            ASSERT_NE(node, nullptr) << c.id;
            EXPECT_EQ(node->GetTagId(), c.id);
            // The default is checked before the change, in both passes, so that a wrong start
            // value is not hidden by the setter.
            EXPECT_EQ(Describe(node.get()), c.byDefault) << c.id;
            if (changed) {
                c.change(node.get());
                EXPECT_EQ(Describe(node.get()), c.changed) << c.id;
            }
            // The holder takes the node over here, so it has to be described and changed before
            // this line.
            ASSERT_TRUE(written.InsertNode(std::move(node), false)) << c.id;
        }
        const std::string path = folder.Path("tags.vkf");
        ASSERT_TRUE(VkfTest::WriteDocument(written, path));
        MIREL::RZVKFDataHolder read;
        MIREL::RZReaderVKF reader(&read, nullptr, &library);
        ASSERT_TRUE(reader.Load(path, false));
        // The lookups below would not notice surplus nodes; the count does.
        ASSERT_EQ(read.GetNodeCount(), 52u);
        for (const TagCase& c : TagCases()) {
            EXPECT_EQ(Describe(read.FindTag(c.id)), changed ? c.changed : c.byDefault) << c.id;
        }
    }
}

TEST(Tags, LibraryHasNoClassForIds271And305) {
    VKF::VKF_Library library;
    // 253 and 308 lie just outside the range of the table, 271 and 305 are the gaps within it.
    for (const std::uint32_t id : {253u, 271u, 305u, 308u}) {
        EXPECT_EQ(library.CreateTag(id), nullptr) << id;
    }
}

// One-directory files holding a single inline value, as a device or an older
// program may have written it.
bool ReadSingleTag(std::uint16_t tag, std::uint16_t type, std::uint32_t count, const Bytes& value,
                   MIREL::RZVKFDataHolder& holder) {
    TempFolder folder;
    VkfTest::ByteBuilder file;
    // The directory starts at offset 16, right after the header. It holds a count of 1, the entry
    // with its value inside, and a closing 0 for "no further directory".
    file.Header(16).U16(1).InlineEntry(tag, type, count, value).U32(0);
    const std::string path = folder.Path("tag.vkf");
    VkfTest::WriteFileBytes(path, file.Get());
    VKF::VKF_Library library;
    MIREL::RZReaderVKF reader(&holder, nullptr, &library);
    // The result is passed on and not asserted, because some callers expect a failed load and
    // still look at what the holder received.
    return reader.Load(path, false);
}

TEST(Tags, ReadRules) {
    // ok is the expected result of the load and read the expected text of the tag. They are
    // separate because a refused entry makes the load fail and yet leaves a node behind.
    struct Case {
        const char* name;
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        Bytes value;
        bool ok;
        const char* read;
    };
    // Values are stored low byte first, so {7, 0} is the SHORT 7. For the diameter index the bytes
    // are first index, second index and pair flag: {10, 254, 2, 0} has a flag other than 1 and
    // reads as the single index 10, while {255, 3, 1, 0} is a pair whose first index 255 turns
    // into 254. An unknown flag code gives the tag's default state, so 7 sets planar config but
    // clears fill order.
    const Case cases[] = {
        {"scan direction 7 becomes 1", 264, VKF::VT_SHORT, 1, {7, 0}, true, "1"},
        {"scan direction 4 stays", 264, VKF::VT_SHORT, 1, {4, 0}, true, "4"},
        {"scan origin 0 becomes 1", 265, VKF::VT_SHORT, 1, {0, 0}, true, "1"},
        {"block row 0 becomes 1", 268, VKF::VT_LONG, 1, {0, 0, 0, 0}, true, "1"},
        {"block row count 0 becomes 1", 266, VKF::VT_LONG, 1, {0, 0, 0, 0}, true, "1"},
        {"scan number 0 is read as stored", 270, VKF::VT_LONG, 1, {0, 0, 0, 0}, true, "0"},
        {"planar config 7 sets", 293, VKF::VT_SHORT, 1, {7, 0}, true, "set"},
        {"planar config 2 clears", 293, VKF::VT_SHORT, 1, {2, 0}, true, "clear"},
        {"fill order 7 clears", 292, VKF::VT_SHORT, 1, {7, 0}, true, "clear"},
        {"fill order 2 sets", 292, VKF::VT_SHORT, 1, {2, 0}, true, "set"},
        {"calibration use 2 clears", 301, VKF::VT_SHORT, 1, {2, 0}, true, "clear"},
        {"diameter index with flag 2 is single", 288, VKF::VT_LONG, 1, {10, 254, 2, 0}, true, "10=10"},
        {"diameter index 255 means none", 288, VKF::VT_LONG, 1, {255, 3, 1, 0}, true, "254+3"},
        {"diameter use 3 is the second", 289, VKF::VT_SHORT, 1, {3, 0}, true, "-second"},
        {"diameter use 9 is none", 289, VKF::VT_SHORT, 1, {9, 0}, true, "--"},
        {"a LONG tag given a SHORT keeps its default", 261, VKF::VT_SHORT, 1, {7, 0}, false, "100"},
        {"a count of 2 keeps the block count", 266, VKF::VT_SHORT, 2, {5, 0, 6, 0}, false, "3"},
        {"a flag given two values is read as unknown", 293, VKF::VT_BYTE, 2, {1, 1}, false, "set"},
        {"a text of another type is empty", 275, VKF::VT_BYTE, 3, {'a', 'b', 'c'}, false, ""},
        {"an empty date keeps only the year", 279, VKF::VT_ASCII, 0, {}, true, "2002-01-01 12:00:00"},
    };
    for (const Case& c : cases) {
        // A new holder for each case, so that FindTag cannot return the node of an earlier row.
        MIREL::RZVKFDataHolder holder;
        EXPECT_EQ(ReadSingleTag(c.tag, c.type, c.count, c.value, holder), c.ok) << c.name;
        EXPECT_EQ(Describe(holder.FindTag(c.tag)), c.read) << c.name;
    }
}

TEST(Tags, DateTimeParsesAndValidates) {
    VKF::XT_DATETIME date;
    // Sixteen characters are a date without seconds, which then become 00.
    date.ParseText("2011-07-14 09:30");
    EXPECT_EQ(date.GetText(), "2011-07-14 09:30:00");
    // All three parts are out of range and fall back to 2002-01-01. The time set before stays, as
    // SetDate does not touch it.
    date.SetDate(1985, 13, 0);
    EXPECT_EQ(date.GetText(), "2002-01-01 09:30:00");
    // Hour 24, minute 60 and second 61 are refused in the same way, and the default time is noon,
    // not midnight.
    date.SetTime(24, 60, 61);
    EXPECT_EQ(date.GetText(), "2002-01-01 12:00:00");
    // Gives every part a value unlike its default, so that the next check can tell the kept year
    // from the reset rest.
    date.SetDateTime(2020, 2, 29, 23, 59, 59);
    date.ParseText("garbage");
    EXPECT_EQ(date.GetText(), "2020-01-01 12:00:00") << "another length keeps only the year";
    // The length is right, so the text is scanned: year and month are taken, the scan stops at
    // "xx", and the valid time behind it is never reached.
    date.ParseText("2013-05-xx 10:11:12");
    EXPECT_EQ(date.GetText(), "2013-05-01 12:00:00") << "the parts a scan does not reach keep their start";
    // This text also has the full 19 characters and scans well, but a negative year is out of
    // range and becomes 2002. The size check makes sure that no sign widens the text.
    date.ParseText("-001-05-06 07:08:09");
    EXPECT_EQ(date.GetYear(), 2002);
    EXPECT_EQ(date.GetText().size(), 19u);
}

TEST(Tags, BlockCountsNeverGoBelowOne) {
    VKF::XT_BLOCK_ROW_COUNT rows;
    rows.SetValue(1);
    // Decrement returns the new value and stops at 1, so a caller cannot count down to an empty
    // row.
    EXPECT_EQ(rows.Decrement(), 1u);
    rows.SetValue(3);
    EXPECT_EQ(rows.Decrement(), 2u);
    rows.Increment();
    EXPECT_EQ(rows.GetValue(), 3u);
    rows.SetValue(0);
    EXPECT_EQ(rows.GetValue(), 1u);
    // The setter raises 0 to 1, unlike the reader: in ReadRules a scan number stored as 0 stays 0.
    VKF::XT_SCANNUMBER number;
    number.SetValue(0);
    EXPECT_EQ(number.GetValue(), 1u);
}

TEST(Tags, DiameterIndexPacking) {
    VKF::XT_DIAMETERINDEX index;
    // 254 stands for "none", and 255 is turned into it on the way in, for either index.
    index.SetIndexPair(10, 255);
    EXPECT_EQ(index.GetFirstIndex(), 10);
    EXPECT_EQ(index.GetEffectiveSecondIndex(), 254);
    index.SetIndex(255);
    EXPECT_EQ(index.GetIndex(), 254);
    EXPECT_EQ(index.GetEffectiveSecondIndex(), 254);
    VKF::XT_DIAMETERINDEX_USE use;
    // The codes are not a bit mask: second alone is 3 and both together are 1.
    use.SetSecond(true);
    EXPECT_EQ(use.GetCode(), 3);
    EXPECT_TRUE(use.UseBoth());
    EXPECT_EQ(use.GetCode(), 1);
    // UseBoth and UseNone change the state as well as returning a value, so the two checks below
    // see the effect of this call.
    EXPECT_FALSE(use.UseNone());
    EXPECT_TRUE(use.IsFirstUnused());
    EXPECT_TRUE(use.IsSecondUnused());
}

// The packed value as it lies in the file's directory entry.
std::uint32_t StoredValueOf(const VKF::VKF_Node& node) {
    TempFolder folder;
    // The node is lent to a document for the write and taken back after it.
    const std::string path = folder.Path("packed.vkf");
    MIREL::RZVKFDataHolder source;
    // The unique_ptr makes the holder the owner of an object that lives on the caller's stack. The
    // node must therefore leave the holder before source is destroyed, or it would be deleted
    // there.
    source.InsertNode(std::unique_ptr<VKF::VKF_Node>(const_cast<VKF::VKF_Node*>(&node)), false);
    const bool written = VkfTest::WriteDocument(source, path);
    // The result of the write is kept in a variable and checked only after this removal, so the
    // node is back with its caller first.
    source.GetDirectory()->RemoveNode(const_cast<VKF::VKF_Node*>(&node), false);
    EXPECT_TRUE(written);
    const Bytes bytes = VkfTest::ReadFileBytes(path);
    // Header (16), directory count (2), entry: tag, type, count, value.
    std::uint32_t directory = 0;
    // The header keeps the offset of the first directory at byte 12. memcpy takes the host's byte
    // order, which has to be low byte first like the file's. at() throws if the file is too short,
    // for example after a failed write.
    std::memcpy(&directory, &bytes.at(12), 4);
    std::uint32_t value = 0;
    // Skips the directory count (2) and the entry's tag (2), type (2) and count (4) to reach the
    // value.
    std::memcpy(&value, &bytes.at(directory + 2 + 8), 4);
    return value;
}

TEST(Tags, PackedValuesAsStored) {
    VKF::XT_DIAMETERINDEX index;
    index.SetIndexPair(10, 255);
    // Low byte first index, next byte second index, then the pair flag: 10 + 65024 + 65536 =
    // 130570. The 255 is already stored as 254.
    EXPECT_EQ(StoredValueOf(index), 10u | 254u << 8 | 1u << 16);
    VKF::XT_DIAMETERINDEX_USE use;
    use.SetSecond(true);
    EXPECT_EQ(StoredValueOf(use), 3u);
    // Both flags store 1 by default although planar config starts set and fill order clear: the
    // code 1 has opposite meanings in the two classes.
    VKF::XT_PLANARCONFIG planar;
    EXPECT_EQ(StoredValueOf(planar), 1u);
    VKF::XT_FILLORDER fill;
    EXPECT_EQ(StoredValueOf(fill), 1u);
}

TEST(Tags, TriggerHoldsANumberOrThreeBytes) {
    VKF::XT_QS_TRIGGER trigger;
    // A top byte of 0xFF marks the three-byte form; byte 0 is the lowest.
    trigger.SetBytes(1, 2, 3);
    EXPECT_EQ(trigger.GetValue(), 0xFF000000u | 3u << 16 | 2u << 8 | 1u);
    EXPECT_EQ(trigger.GetByte1(), 2);
    EXPECT_EQ(trigger.GetNumberOrByte0(), 1u);
    // In the number form GetByte1 gives the number itself, not its bits 8 to 15.
    trigger.SetNumber(100);
    EXPECT_EQ(trigger.GetByte1(), 100);
    EXPECT_EQ(trigger.GetNumberOrByte0(), 100u);
    // Setting one byte switches to the three-byte form: the old 100 stays as byte 0, byte 1 is 0
    // and the marker appears.
    trigger.SetByte2(9);
    EXPECT_EQ(trigger.GetValue(), 0xFF000000u | 9u << 16 | 100u);
    // The top byte is cut off, so a large number cannot be mistaken for the three-byte form.
    trigger.SetNumber(0xAB123456);
    EXPECT_EQ(trigger.GetValue(), 0x123456u);
}

TEST(Tags, PointsPerMillimetre) {
    VKF::XT_POINTSPERMILLIMETER density;
    EXPECT_FLOAT_EQ(density.GetPointsPerMillimeter(), 2.0f / 3.0f);
    // The setter replaces the 0 by 1, giving 1/5 = 0.2.
    density.SetValue(0, 5);
    EXPECT_EQ(density.GetNumerator(), 1);
    EXPECT_EQ(density.GetDenominator(), 5);
    EXPECT_FLOAT_EQ(density.GetPointsPerMillimeter(), 0.2f);
    // A stored fraction with a 0 part reads as it is and gives the default density.
    TempFolder folder;
    VkfTest::ByteBuilder file;
    // The fraction 0/5 takes bytes 16 to 19, so the directory starts at 20 and the entry holds the
    // offset 16 instead of the value.
    file.Header(20).U16(0).U16(5).U16(1).Entry(260, VKF::VT_FRACTION, 1, 16).U32(0);
    const std::string path = folder.Path("density.vkf");
    VkfTest::WriteFileBytes(path, file.Get());
    MIREL::RZVKFDataHolder holder;
    VKF::VKF_Library library;
    MIREL::RZReaderVKF reader(&holder, nullptr, &library);
    ASSERT_TRUE(reader.Load(path, false));
    auto* read = dynamic_cast<VKF::XT_POINTSPERMILLIMETER*>(holder.FindTag(260));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetNumerator(), 0);
    EXPECT_FLOAT_EQ(read->GetPointsPerMillimeter(), 2.0f / 3.0f);
}

TEST(Tags, DeviceSerialNumberFromCharsAndNumber) {
    VKF::XT_DEVICE_SERIALNUM serial;
    // Exactly eight characters and no terminator, so SetFromChars must stop by itself after the
    // eighth.
    const char full[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    serial.SetFromChars(full);
    EXPECT_EQ(serial.GetText(), "12345678");
    // A zero character ends the number early; what follows it must not get into the text.
    const char shortNumber[8] = {'1', '2', '3', '\0', 'x', 'y', 'z', 'w'};
    serial.SetFromChars(shortNumber);
    EXPECT_EQ(serial.GetText(), "123");
    // The largest 32-bit number has ten digits, so the limit of eight characters does not apply to
    // numbers.
    serial.SetFromNumber(4294967295u);
    EXPECT_EQ(serial.GetText(), "4294967295");
}

} // namespace
