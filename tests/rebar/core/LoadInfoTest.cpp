#include "rebar/adapters/RZXAImageScanGeneric.h"
#include "rebar/adapters/RZXAQuickScanGeneric.h"
#include "rebar/core/IRZInfoSink.h"
#include "rebar/core/RZKernel.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "tests/rebar/vkf/VkfTestFiles.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <memory>

// The kernel's information read and kd-tool vkf-info on files of every scan
// kind; check_vkf_info.py compares the printed JSON with what
// tools/vkf_dump.py reads from the same file.
namespace {

using VkfTest::RunProgram;
using VkfTest::TempFolder;

// Writes a file of a scan kind with texts, a serial number, a date and, for
// kinds 4 and 5, a thumbnail.
void WriteInfoFile(const std::string& path, std::uint32_t kind) {
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    VKF::VKF_Dir* root = kernel.GetDataHolder()->GetDirectory();
    VKF::VKF_Library* library = kernel.GetLibrary();
    std::unique_ptr<MIREL::RZDirBuilderGeneric> builder;
    switch (kind) {
    case 1:
        builder = std::make_unique<MIREL::RZDirBuilderClassicImagescan>(root, library);
        break;
    case 2:
        builder = std::make_unique<MIREL::RZDirBuilderClassicQuickScan>(root, library);
        break;
    case 4:
        builder = std::make_unique<MIREL::RZDirBuilderImagescan>(root, library);
        break;
    case 5:
        builder = std::make_unique<MIREL::RZDirBuilderQuickScan>(root, library);
        break;
    case 6:
        builder = std::make_unique<MIREL::RZDirBuilderBlockScan>(root, library);
        break;
    case 7:
        builder = std::make_unique<MIREL::RZDirBuilderClassicBlockScanTest>(root, library);
        break;
    default: {
        auto scanType = std::make_unique<VKF::XT_SCANTYPE>();
        scanType->SetValue(kind);
        root->InsertNode(std::move(scanType), true);
    }
    }
    if (builder) {
        ASSERT_TRUE(builder->Build());
    }
    MIREL::RZXAGeneric adapter(&kernel);
    adapter.SetLocation("Br\xC3\xBC"
                        "cke " +
                        std::to_string(kind));
    adapter.SetOperator("\xCE\xA9 operator");
    adapter.SetCustomer("Kunde \xE2\x82\xAC");
    auto serial = std::make_unique<VKF::XT_DEVICE_SERIALNUM>();
    serial->SetText("O-1234" + std::to_string(kind));
    root->InsertNode(std::move(serial), true);
    auto date = std::make_unique<VKF::XT_DATETIME>();
    date->SetDateTime(2011, 3, 14 + static_cast<int>(kind), 9, 26, 53);
    root->InsertNode(std::move(date), true);
    if (kind == 4) {
        ASSERT_TRUE(MIREL::RZXAImageScanGeneric(&kernel).CreateThumbnail());
    }
    if (kind == 5) {
        ASSERT_TRUE(MIREL::RZXAQuickScanGeneric(&kernel).CreateThumbnail());
    }
    ASSERT_TRUE(MIREL::RZWriterVKF(kernel.GetDataHolder()).Write(path));
}

TEST(VkfInfo, EveryKindPrintsWhatTheFileHolds) {
    TempFolder folder;
    for (const std::uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u}) {
        const std::string name = "kind-" + std::to_string(kind);
        const std::string vkf = folder.Path(name + ".vkf");
        WriteInfoFile(vkf, kind);
        const std::string json = folder.Path(name + ".json");
        ASSERT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf-info", vkf}, json), 0) << name;
        EXPECT_EQ(
            RunProgram({KD_PYTHON, KdTest::SourcePath("tests/rebar/core/check_vkf_info.py"), vkf, json}), 0)
            << name;
    }
}

TEST(VkfInfo, AFileThatCannotBeReadIsAnError) {
    TempFolder folder;
    const std::string broken = folder.Path("broken.vkf");
    VkfTest::WriteFileBytes(broken, {'T', 'A', 'L', 'V', 'O'});
    EXPECT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf-info", broken}, folder.Path("out.json")), 1);
    EXPECT_EQ(RunProgram({KdTest::BuildPath(KD_TOOL), "vkf-info"}, folder.Path("out.json")), 2);
}

// Records the sink's calls in order.
class RecordingSink : public MIREL::IRZInfoSink {
public:
    void Clear() override { calls.push_back("clear"); }
    void SetScanType(std::uint16_t scanType) override { calls.push_back("kind " + std::to_string(scanType)); }
    void SetImageScanThumbnail(const std::uint8_t* picture) override {
        calls.push_back(picture ? "image thumbnail" : "no image thumbnail");
    }
    void SetQuickScanThumbnail(const std::uint8_t* values) override {
        calls.push_back(values ? "quick thumbnail" : "no quick thumbnail");
    }
    void SetLocation(const std::string& text) override { calls.push_back("location " + text); }
    void SetOperator(const std::string&) override { calls.push_back("operator"); }
    void SetCustomer(const std::string&) override { calls.push_back("customer"); }
    void SetSerialNumber(const std::string& text) override { calls.push_back("serial " + text); }
    void SetDateTime(const std::string& text) override { calls.push_back("date " + text); }
    std::vector<std::string> calls;
};

TEST(LoadInfo, TheSinkHearsTheKindTextsAndThumbnailAndTheDocumentCloses) {
    TempFolder folder;
    const std::string path = folder.Path("image.vkf");
    WriteInfoFile(path, 4);
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    RecordingSink sink;
    ASSERT_TRUE(kernel.LoadInfo(path.c_str(), sink));
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"kind 4",
                                                    "location Br\xC3\xBC"
                                                    "cke 4",
                                                    "operator", "customer", "serial O-12344",
                                                    "date 2011-03-18 09:26:53", "image thumbnail"}));
    EXPECT_EQ(kernel.GetAdapter(), nullptr) << "closed with the document";
    EXPECT_EQ(kernel.GetDataHolder()->GetNodeCount(), 0u);

    // A quick scan without a thumbnail; an adapter already there is used.
    const std::string quick = folder.Path("quick.vkf");
    WriteInfoFile(quick, 2);
    kernel.SetAdapter(std::make_unique<MIREL::RZXAQuickScanGeneric>(&kernel), true);
    sink.calls.clear();
    ASSERT_TRUE(kernel.LoadInfo(quick.c_str(), sink));
    EXPECT_EQ(sink.calls.back(), "no quick thumbnail");
    EXPECT_EQ(sink.calls.front(), "kind 2");
}

TEST(LoadInfo, WithoutAReaderWriterTheSinkIsCleared) {
    MIREL::RZKernel kernel;
    RecordingSink sink;
    EXPECT_FALSE(kernel.LoadInfo("anything.vkf", sink));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"clear"});

    kernel.CreateDefaultModules();
    sink.calls.clear();
    EXPECT_FALSE(kernel.LoadInfo("/nonexistent/scan.vkf", sink));
    EXPECT_TRUE(sink.calls.empty());
}

} // namespace
