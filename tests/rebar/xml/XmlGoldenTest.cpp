#include "rebar/records/PictureRecords.h"
#include "rebar/records/RDQuickScan.h"
#include "rebar/records/ScanRecords.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Documents of every scan kind, written with our VKF writer, dumped by
// kd-tool vkf2xml, checked by xmllint and against the file by
// check_vkf2xml.py (which reads the VKF file through tools/vkf_dump.py), and
// compared with the dumps kept in
// tests/data/rebar/xml (gzip-compressed: the scan records are tens of
// kilobytes of hexadecimal pairs). KD_UPDATE_GOLDEN=1 rewrites them.
namespace {

using VkfTest::RunProgram;
using VkfTest::TempFolder;

// A recognisable block: the first bytes count up in steps of 37, the rest
// stay zero as in a fresh record.
template <typename Record> std::unique_ptr<Record> Filled() {
    auto record = std::make_unique<Record>();
    for (std::size_t i = 0; i < 64 && i < record->GetBlockSize(); ++i) {
        record->GetBlock()[i] = static_cast<std::uint8_t>(i * 37);
    }
    return record;
}

std::unique_ptr<VKF::ARAWDATA> QuickScan() {
    auto record = std::make_unique<VKF::RDQuickScan>();
    record->SetSampleCount(40);
    for (std::size_t trace = 0; trace < 3; ++trace) {
        for (std::uint16_t i = 0; i < 40; ++i) {
            record->GetTrace(trace)[i] = static_cast<std::uint16_t>(trace * 1000 + i * 7);
        }
    }
    return record;
}

template <typename Tag> void AddText(VKF::VKF_Dir* directory, const std::string& text) {
    auto tag = std::make_unique<Tag>();
    tag->SetText(text);
    directory->InsertNode(std::move(tag), true);
}

void FillDirectory(VKF::VKF_Dir* directory, std::uint32_t kind, std::unique_ptr<VKF::ARAWDATA> record) {
    auto scanType = std::make_unique<VKF::XT_SCANTYPE>();
    scanType->SetValue(kind);
    directory->InsertNode(std::move(scanType), true);
    AddText<VKF::XT_CHARSET>(directory, "Latin-1 caf\xE9");
    AddText<VKF::XT_LOCATION>(directory, "Halle 3 & <Nord> \"B\"");
    AddText<VKF::XT_COMMENT>(directory, "Stra\xC3\x9F"
                                        "e, Ma\xDF");
    auto rawData = std::make_unique<VKF::XT_RAWDATA>();
    rawData->AddRecord(std::move(record));
    directory->InsertNode(std::move(rawData), true);
}

VKF::VKF_DirChain SubDocument(std::uint32_t kind, std::unique_ptr<VKF::ARAWDATA> record) {
    VKF::VKF_DirChain chain = VKF::MakeDirChain();
    FillDirectory(chain.get(), kind, std::move(record));
    return chain;
}

struct ScanKindCase {
    std::uint32_t kind;
    std::function<void(MIREL::RZVKFDataHolder&)> build;
};

const ScanKindCase kScanKinds[] = {
    {1, [](auto& h) { FillDirectory(h.GetDirectory(), 1, Filled<VKF::RDImageScanClassic>()); }},
    {2, [](auto& h) { FillDirectory(h.GetDirectory(), 2, Filled<VKF::RDQuickScanClassic>()); }},
    {3, [](auto& h) { FillDirectory(h.GetDirectory(), 3, std::make_unique<VKF::RDQSXClassic>()); }},
    {4,
     [](auto& h) {
         FillDirectory(h.GetDirectory(), 4, Filled<VKF::RDImageScan>());
         h.SetSubFile(2, SubDocument(2, Filled<VKF::ERDThumbnail_IS>()));
     }},
    {5, [](auto& h) { FillDirectory(h.GetDirectory(), 5, QuickScan()); }},
    {6,
     [](auto& h) {
         FillDirectory(h.GetDirectory(), 6, std::make_unique<VKF::RDBlockScan>());
         h.SetSubFile(11, SubDocument(4, Filled<VKF::RDImageScan>()));
     }},
    {7, [](auto& h) { FillDirectory(h.GetDirectory(), 7, std::make_unique<VKF::RDBlockScanTest>()); }},
};

TEST(XmlGolden, EveryScanKindDumpsWellFormedAndAsKept) {
    TempFolder folder;
    const bool update = std::getenv("KD_UPDATE_GOLDEN") != nullptr;
    for (const auto& c : kScanKinds) {
        const std::string name = "scan-kind-" + std::to_string(c.kind);
        MIREL::RZVKFDataHolder holder;
        c.build(holder);
        const std::string vkf = folder.Path(name + ".vkf");
        const std::string xml = folder.Path(name + ".xml");
        ASSERT_TRUE(VkfTest::WriteDocument(holder, vkf)) << name;
        ASSERT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf2xml", vkf, xml}), 0) << name;
        EXPECT_EQ(RunProgram({"xmllint", "--noout", xml}), 0) << name;
        EXPECT_EQ(RunProgram({KD_PYTHON, KdTest::SourcePath("tests/rebar/xml/check_vkf2xml.py"), vkf, xml}),
                  0)
            << name;

        const std::string golden = KdTest::SourcePath("tests/data/rebar/xml/") + name + ".xml.gz";
        if (update) {
            ASSERT_EQ(RunProgram({"gzip", "-9nc", xml}, golden), 0) << name;
        }
        const std::string expected = folder.Path(name + ".expected.xml");
        ASSERT_EQ(RunProgram({"gzip", "-dc", golden}, expected), 0) << name;
        EXPECT_TRUE(VkfTest::ReadFileBytes(xml) == VkfTest::ReadFileBytes(expected)) << name;
    }
}

TEST(XmlGolden, Vkf2XmlRefusesABrokenFileAndWritesNothing) {
    TempFolder folder;
    const std::string broken = folder.Path("broken.vkf");
    VkfTest::WriteFileBytes(broken, {'I', 'I', 0x2A});
    const std::string xml = folder.Path("out.xml");
    EXPECT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf2xml", broken, xml}), 1);
    EXPECT_EQ(RunProgram({"test", "-e", xml}), 1);
    EXPECT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf2xml", broken}), 2);
}

} // namespace
