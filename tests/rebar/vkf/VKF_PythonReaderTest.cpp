/*
 * Writes a document with the library and reads it with a separate Python script, so that a mistake
 * shared by the C++ writer and reader cannot cancel itself out. The script runs through the shell;
 * its exit status and its printed text are what the tests compare. One test expects a full dump to
 * match character for character, the other a refusal with a message.
 */
#include "VkfTestFiles.h"
#include "VkfTestTags.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

using VkfTest::AnyTag;
using VkfTest::Bytes;

struct PythonResult {
    int status;
    std::string output;
};

// Runs the independent struct-based reader on a file. The path is our own
// temporary file; it is quoted for the shell.
PythonResult RunPythonReader(const std::string& path) {
    // Error output joins the normal output, so the refusal message can be searched and a failed
    // assertion can show it.
    const std::string command =
        std::string(KD_PYTHON) + " '" + KdTest::SourcePath("tools/vkf_dump.py") + "' '" + path + "' 2>&1";
    int status = 0;
    std::string output = KdTest::CommandOutput(command, &status);
    return {status, output};
}

void AddScanType(VKF::VKF_Dir* directory, std::uint32_t value) {
    auto node = std::make_unique<VKF::XT_SCANTYPE>();
    node->SetValue(value);
    directory->InsertNode(std::move(node), false);
}

TEST(VKF_PythonReader, ParsesEveryKindOfValueWeWrite) {
    using Section = VkfTest::ContainerRecord::Section;
    MIREL::RZVKFDataHolder holder;
    AddScanType(holder.GetDirectory(), 4);
    // Counts of texts include the closing NUL: 14 characters give 15 in the dump.
    holder.InsertNode(AnyTag::Text(273, "Deck 3, bay 12"), false);
    holder.InsertNode(AnyTag::Text(274, "abc", VKF::VT_UTF8), false);
    holder.InsertNode(std::make_unique<AnyTag>(260, VKF::VT_FRACTION, std::vector<VKF::VKF_Fraction>{{2, 3}}),
                      false);
    holder.InsertNode(std::make_unique<AnyTag>(262, VKF::VT_SLONG, std::vector<std::int32_t>{-40}), false);
    holder.InsertNode(std::make_unique<AnyTag>(264, VKF::VT_SHORT, std::vector<std::uint16_t>{1, 2, 3}),
                      false);
    holder.InsertNode(std::make_unique<AnyTag>(268, VKF::VT_FLOAT, std::vector<float>{1.5f}), false);
    holder.InsertNode(std::make_unique<AnyTag>(269, VKF::VT_DOUBLE, std::vector<double>{-0.25, 8}), false);
    holder.InsertNode(std::make_unique<AnyTag>(270, VKF::VT_BYTE, Bytes{1, 2, 3, 4, 5}), false);
    holder.InsertNode(
        std::make_unique<AnyTag>(272, VKF::VT_SRATIONAL, std::vector<VKF::VKF_SRational>{{-1, 3}}), false);
    auto list = std::make_unique<VKF::XT_RAWDATA>();
    list->AddRecord(std::make_unique<VkfTest::BlockRecord>(4, 0, Bytes{0xAB, 0xCD, 0xEF, 0x01, 0x02}));
    // Has a descriptor but no bytes, hence "not stored" in the dump; the null record added below
    // still takes a place and prints as "record none".
    list->AddRecord(std::make_unique<VkfTest::BlockRecord>(6, 0));
    list->AddRecord(std::make_unique<VkfTest::ContainerRecord>(std::vector<Section>{
        {true, 3, {std::string("ab\0", 3), std::string("cd\0", 3)}}, {false, 0, {"hello", "", "xyz"}}}));
    list->AddRecord(nullptr);
    holder.InsertNode(std::move(list), false);
    VKF::VKF_DirChain chain = VKF::MakeDirChain();
    AddScanType(chain.get(), 1026);
    auto* next = new VKF::VKF_Dir;
    // Appends next behind the chain's first directory; the dump shows the two as dir 0 and dir 1
    // of the same stream.
    next->Link(chain.get(), nullptr);
    next->InsertNode(AnyTag::Text(283, "second directory"), false);
    // The sub-file tag appears only now but prints right after tag 254, because tags come out in
    // ascending order. Its count of 2 is the number of occupied slots, 2 and 5.
    holder.SetSubFile(2, std::move(chain));
    holder.SetSubFile(5, VKF::MakeDirChain()); // an empty chain: a header and nothing else

    VkfTest::TempFolder folder;
    const std::string path = folder.Path("all.vkf");
    ASSERT_TRUE(VkfTest::WriteDocument(holder, path));
    const PythonResult result = RunPythonReader(path);
    // Stops before the comparison, since after a refusal the output is an error text and not a
    // dump.
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, R"(stream II version 10
 dir 0
  tag 254 LONG 1 = 4
  tag 255 DATACHUNKS 2
   subfile slot 2 scantype 1026
    stream II version 10
     dir 0
      tag 254 LONG 1 = 1026
     dir 1
      tag 283 ASCII 17 = "second directory"
   subfile slot 5 scantype 9999
    stream II version 10
  tag 260 FRACTION 1 = 2/3
  tag 262 SLONG 1 = -40
  tag 264 SHORT 3 = 1 2 3
  tag 268 FLOAT 1 = 1.5
  tag 269 DOUBLE 2 = -0.25 8.0
  tag 270 BYTE 5 = 1 2 3 4 5
  tag 272 SRATIONAL 1 = -1/3
  tag 273 ASCII 15 = "Deck 3, bay 12"
  tag 274 UTF8 4 = "abc"
  tag 287 DATACHUNKS 4
   record 0 kind 4 sub 0 UNDEFINED 5 = abcdef0102
   record 1 kind 6 sub 0 UNDEFINED 0 (not stored)
   record 2 kind 1033 sub 0 VARCONTAINER 52 = [[ab, cd], [hello, , xyz]]
   record none
)");
}

// Byte 16 is filler and the directory really starts at 17, so the offset does lead to a directory
// and it is its oddness that the script must object to.
TEST(VKF_PythonReader, RefusesAFileThatBreaksTheLayout) {
    VkfTest::TempFolder folder;
    const std::string path = folder.Path("odd.vkf");
    // A directory at an odd offset.
    VkfTest::WriteFileBytes(path,
                            VkfTest::ByteBuilder().Header(17).U8(0).U16(1).Entry(254, 8, 1, 0).U32(0).Get());
    const PythonResult result = RunPythonReader(path);
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("odd offset 17"), std::string::npos) << result.output;
}

} // namespace
