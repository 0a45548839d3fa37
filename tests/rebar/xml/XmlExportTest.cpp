#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "rebar/xml/RZWriterXML.h"
#include "rebar/xml/XML_Visitor.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/rebar/vkf/VkfTestTags.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using VkfTest::AnyTag;
using VkfTest::TempFolder;

const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<MR50>\r\n"
                          " <INFO>\r\n"
                          "  <Company>Talvo AG</Company>\r\n"
                          "  <Software>Mirelscan MR 50 Software</Software>\r\n"
                          "  <Version>5.6.1.2</Version>\r\n"
                          "  <Endian>II</Endian>\r\n"
                          " </INFO>\r\n"
                          " <DATA>\r\n";
const std::string kTail = " </DATA>\r\n"
                          "</MR50>\r\n";

std::string Dump(MIREL::RZVKFDataHolder& holder) {
    TempFolder folder;
    const std::string path = folder.Path("dump.xml");
    MIREL::RZWriterXML writer(&holder);
    EXPECT_TRUE(writer.Write(path));
    const VkfTest::Bytes bytes = VkfTest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The lines a single node of tag 300 prints inside one directory.
std::string NodeDump(const std::string& valueLines) {
    return kHead + "  <DIRECTORY>\r\n   <NODE>\r\n    <TAG>300</TAG>\r\n" + valueLines +
           "\r\n   </NODE>\r\n   <COUNT>1</COUNT>\r\n  </DIRECTORY>\r\n" + kTail;
}

TEST(XmlExport, ScanTypeDocumentDumpsHeadNodeCountAndTail) {
    MIREL::RZVKFDataHolder holder;
    auto scanType = std::make_unique<VKF::XT_SCANTYPE>();
    scanType->SetValue(4);
    ASSERT_TRUE(holder.InsertNode(std::move(scanType), false));
    EXPECT_EQ(Dump(holder), kHead +
                                "  <DIRECTORY>\r\n"
                                "   <NODE>\r\n"
                                "    <TAG>254</TAG>\r\n"
                                "    <TYPE>LONG</TYPE>\r\n"
                                "    <ECOUNT>1</ECOUNT>\r\n"
                                "    4 \r\n"
                                "   </NODE>\r\n"
                                "   <COUNT>1</COUNT>\r\n"
                                "  </DIRECTORY>\r\n" +
                                kTail);
}

TEST(XmlExport, EachDirectoryCountsItsOwnNodesBeforeClosing) {
    MIREL::RZVKFDataHolder holder;
    VKF::VKF_Dir* first = holder.GetDirectory();
    auto second = new VKF::VKF_Dir(); // the chain's owner deletes it
    second->Link(first, nullptr);
    for (std::uint16_t tag = 300; tag < 303; ++tag) {
        ASSERT_TRUE(first->InsertNode(
            std::make_unique<AnyTag>(tag, VKF::VT_LONG, std::vector<std::uint32_t>{tag}), false));
    }
    for (std::uint16_t tag = 310; tag < 315; ++tag) {
        ASSERT_TRUE(second->InsertNode(
            std::make_unique<AnyTag>(tag, VKF::VT_LONG, std::vector<std::uint32_t>{tag}), false));
    }
    const std::string dump = Dump(holder);
    const auto count3 = dump.find("<COUNT>3</COUNT>\r\n  </DIRECTORY>");
    const auto count5 = dump.find("<COUNT>5</COUNT>\r\n  </DIRECTORY>");
    ASSERT_NE(count3, std::string::npos);
    ASSERT_NE(count5, std::string::npos);
    EXPECT_LT(count3, dump.find("<TAG>310</TAG>"));
    EXPECT_GT(count5, dump.find("<TAG>314</TAG>"));
}

struct ValueCase {
    const char* behaviour;
    std::function<std::unique_ptr<AnyTag>()> make;
    std::string valueLines;
};

std::vector<std::uint8_t> Sequence(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i);
    }
    return bytes;
}

std::string HexRun(std::size_t from, std::size_t to) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += {kDigits[i >> 4], kDigits[i & 15], ' '};
    }
    return text;
}

std::unique_ptr<AnyTag> Text(const std::string& text, std::uint16_t type) {
    return AnyTag::Text(300, text, type);
}

const ValueCase kValueCases[] = {
    {"undefined bytes break the line before the 33rd element",
     [] { return std::make_unique<AnyTag>(300, VKF::VT_UNDEFINED, Sequence(40)); },
     "    <TYPE>UNDEFINED</TYPE>\r\n    <ECOUNT>40</ECOUNT>\r\n    " + HexRun(0, 32) + "\r\n    " +
         HexRun(32, 40)},
    {"signed byte minus one prints as FF",
     [] { return std::make_unique<AnyTag>(300, VKF::VT_SBYTE, std::vector<std::int8_t>{-1}); },
     "    <TYPE>SBYTE</TYPE>\r\n    <ECOUNT>1</ECOUNT>\r\n    FF "},
    {"ascii markup is escaped and latin-1 becomes utf-8", [] { return Text("a&<b>\xE9", VKF::VT_ASCII); },
     "    <TYPE>ASCII</TYPE>\r\n    <ECOUNT>6</ECOUNT>\r\n    'a&amp;&lt;b&gt;\xC3\xA9'"},
    {"utf8 bytes are copied", [] { return Text("\xC3\xA9", VKF::VT_UTF8); },
     "    <TYPE>UTF8</TYPE>\r\n    <ECOUNT>2</ECOUNT>\r\n    '\xC3\xA9'"},
    {"broken utf8 is replaced", [] { return Text("x\xFFy", VKF::VT_UTF8); },
     "    <TYPE>UTF8</TYPE>\r\n    <ECOUNT>3</ECOUNT>\r\n    'x\xEF\xBF\xBDy'"},
    {"empty ascii prints two apostrophes",
     [] { return std::make_unique<AnyTag>(300, VKF::VT_ASCII, std::vector<char>{}); },
     "    <TYPE>ASCII</TYPE>\r\n    <ECOUNT>0</ECOUNT>\r\n    ''"},
    {"shorts are unsigned decimals",
     [] {
         return std::make_unique<AnyTag>(300, VKF::VT_SHORT, std::vector<std::uint16_t>{0, 65535});
     },
     "    <TYPE>SHORT</TYPE>\r\n    <ECOUNT>2</ECOUNT>\r\n    0 65535 "},
    {"signed shorts and longs keep their sign",
     [] {
         return std::make_unique<AnyTag>(300, VKF::VT_SLONG, std::vector<std::int32_t>{-2147483647 - 1, 7});
     },
     "    <TYPE>SLONG</TYPE>\r\n    <ECOUNT>2</ECOUNT>\r\n    -2147483648 7 "},
    {"fraction prints low and high halves",
     [] { return std::make_unique<AnyTag>(300, VKF::VT_FRACTION, std::vector<std::uint32_t>{0x00020001}); },
     "    <TYPE>FRACTION</TYPE>\r\n    <ECOUNT>1</ECOUNT>\r\n    (1 , 2) "},
    {"signed rational prints both signs",
     [] {
         return std::make_unique<AnyTag>(300, VKF::VT_SRATIONAL, std::vector<VKF::VKF_SRational>{{-3, 4}});
     },
     "    <TYPE>SRATIONAL</TYPE>\r\n    <ECOUNT>1</ECOUNT>\r\n    (-3 , 4) "},
    {"float prints six decimals",
     [] {
         return std::make_unique<AnyTag>(300, VKF::VT_FLOAT, std::vector<float>{1.5f, -0.25f});
     },
     "    <TYPE>FLOAT</TYPE>\r\n    <ECOUNT>2</ECOUNT>\r\n    1.500000 -0.250000 "},
    {"double prints an upper-case exponent",
     [] {
         return std::make_unique<AnyTag>(300, VKF::VT_DOUBLE, std::vector<double>{12345.678, 1e-300});
     },
     "    <TYPE>DOUBLE</TYPE>\r\n    <ECOUNT>2</ECOUNT>\r\n    1.234568E+04 1.000000E-300 "},
};

TEST(XmlExport, ValueBlocksPrintTypeCountAndElements) {
    for (const auto& c : kValueCases) {
        MIREL::RZVKFDataHolder holder;
        ASSERT_TRUE(holder.InsertNode(c.make(), false)) << c.behaviour;
        EXPECT_EQ(Dump(holder), NodeDump(c.valueLines)) << c.behaviour;
    }
}

TEST(XmlExport, NumbersMatchTheCLibrarysPrintf) {
    const std::vector<double> values{0.0, 1.0 / 3.0, -2.5e17, 6.02214076e23, 9.999995, 1e-7};
    for (const double value : values) {
        MIREL::RZVKFDataHolder holder;
        holder.InsertNode(std::make_unique<AnyTag>(300, VKF::VT_DOUBLE, std::vector<double>{value}), false);
        holder.InsertNode(
            std::make_unique<AnyTag>(301, VKF::VT_FLOAT, std::vector<float>{static_cast<float>(value)}),
            false);
        char expected[512];
        std::snprintf(expected, sizeof expected, "%E \r\n", value);
        const std::string dump = Dump(holder);
        EXPECT_NE(dump.find(expected), std::string::npos) << expected;
        std::snprintf(expected, sizeof expected, "%f \r\n", static_cast<double>(static_cast<float>(value)));
        EXPECT_NE(dump.find(expected), std::string::npos) << expected;
    }
}

TEST(XmlExport, RawDataRecordPrintsKindSubIndexNameValueAndClosingLine) {
    MIREL::RZVKFDataHolder holder;
    auto rawData = std::make_unique<VKF::XT_RAWDATA>();
    rawData->AddRecord(std::make_unique<VkfTest::BlockRecord>(4, 2, std::vector<std::uint8_t>{0xAB, 0x01}));
    ASSERT_TRUE(holder.InsertNode(std::move(rawData), false));
    const std::string dump = Dump(holder);
    const std::string expected = "   <NODE>\r\n"
                                 "    <TAG>287</TAG>\r\n"
                                 "    <RAWDATA>\r\n"
                                 "     <TAG>4</TAG>\r\n"
                                 "     <SUBTAG>2</SUBTAG>\r\n"
                                 "     <RDNAME></RDNAME>\r\n"
                                 "     <TYPE>UNDEFINED</TYPE>\r\n"
                                 "     <ECOUNT>2</ECOUNT>\r\n"
                                 "     AB 01 \r\n"
                                 "    </RAWDATA>\r\n"
                                 "    <TYPE>DATACHUNKS</TYPE>\r\n"
                                 "    <ECOUNT>1</ECOUNT>\r\n"
                                 "\r\n"
                                 "   </NODE>\r\n";
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
}

TEST(XmlExport, ContainerPrintsSectionsAndItemsAsNestedBlocks) {
    MIREL::RZVKFDataHolder holder;
    auto rawData = std::make_unique<VKF::XT_RAWDATA>();
    rawData->AddRecord(
        std::make_unique<VkfTest::ContainerRecord>(std::vector<VkfTest::ContainerRecord::Section>{
            {true, 2, {"ab"}},
            {false, 0, {"xyz", ""}},
        }));
    ASSERT_TRUE(holder.InsertNode(std::move(rawData), false));
    const std::string expected = "     <TYPE>VARCONTAINER</TYPE>\r\n"
                                 "     <ECOUNT>2</ECOUNT>\r\n"
                                 "      <CONTAINER>\r\n"
                                 "       <ELEMENT>\r\n"
                                 "        61 62 \r\n"
                                 "       </ELEMENT>\r\n"
                                 "\r\n"
                                 "      </CONTAINER>\r\n"
                                 "      <CONTAINER>\r\n"
                                 "       <ELEMENT>\r\n"
                                 "        78 79 7A \r\n"
                                 "       </ELEMENT>\r\n"
                                 "       <ELEMENT>\r\n"
                                 "\r\n"
                                 "       </ELEMENT>\r\n"
                                 "\r\n"
                                 "      </CONTAINER>\r\n"
                                 "\r\n"
                                 "    </RAWDATA>\r\n";
    const std::string dump = Dump(holder);
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
}

TEST(XmlExport, SubFilePrintsANestedRootInsideItsNode) {
    MIREL::RZVKFDataHolder holder;
    VKF::VKF_DirChain sub = VKF::MakeDirChain();
    sub->InsertNode(std::make_unique<AnyTag>(300, VKF::VT_LONG, std::vector<std::uint32_t>{1}), false);
    ASSERT_TRUE(holder.SetSubFile(2, std::move(sub)));
    const std::string dump = Dump(holder);
    const std::string nested = "    <TAG>255</TAG>\r\n"
                               "    <MR50>\r\n"
                               "     <INFO>\r\n";
    EXPECT_NE(dump.find(nested), std::string::npos) << dump;
    EXPECT_NE(dump.find("     </DATA>\r\n    </MR50>\r\n    <TYPE>DATACHUNKS</TYPE>\r\n"), std::string::npos)
        << dump;
}

TEST(XmlExport, OpenElementAtTheEndFailsTheDump) {
    TempFolder folder;
    std::FILE* file = std::fopen(folder.Path("open.xml").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    VKF::XML_Visitor visitor(file, nullptr);
    visitor.WriteHeader();
    VKF::VKF_Dir directory;
    visitor.BeginDirectory(&directory);
    visitor.EndStream();
    EXPECT_FALSE(visitor.IsComplete());
    EXPECT_TRUE(visitor.HasErrors());
    std::fclose(file);
}

TEST(XmlExport, VisitorWithoutFileStartsWithAnError) {
    VKF::XML_Visitor visitor(nullptr, nullptr);
    EXPECT_TRUE(visitor.HasErrors());
    EXPECT_TRUE(visitor.IsComplete());
}

TEST(XmlExport, FailedWriteKeepsTheFileThatWasThere) {
    TempFolder folder;
    MIREL::RZVKFDataHolder holder;
    MIREL::RZWriterXML writer(&holder);
    EXPECT_FALSE(writer.Write(folder.Path("missing/dir/out.xml")));
    EXPECT_FALSE(writer.Write(folder.Path("out.xml"), nullptr));

    const std::string path = folder.Path("kept.xml");
    VkfTest::WriteFileBytes(path, {'o', 'l', 'd'});
    EXPECT_FALSE(writer.Write(path, nullptr));
    EXPECT_EQ(VkfTest::ReadFileBytes(path), (VkfTest::Bytes{'o', 'l', 'd'}));
}

} // namespace
