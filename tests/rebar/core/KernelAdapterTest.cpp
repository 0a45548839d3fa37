/*
 * Writes an image scan document to a temporary file, then opens, loads and connects it three times
 * in one kernel. In each round the adapter must lose its raw data when the document is opened and
 * get it back when the modules are connected.
 */
#include "rebar/adapters/RZXAImageScan.h"
#include "rebar/core/RZKernel.h"
#include "rebar/core/RZVKFReaderWriter.h"
#include "rebar/factory/VKF_Library.h"
#include "rebar/records/ScanLayouts.h"
#include "rebar/skeletons/RZDirBuilders.h"
#include "rebar/vkf/RZVKFDataHolder.h"
#include "rebar/vkf/RZWriterVKF.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <gtest/gtest.h>

// The kernel's adapter reads the raw data of each document it loads and
// never the records of one it emptied.
namespace {

TEST(KernelAdapter, EveryReloadDisconnectsAndReconnects) {
    VkfTest::TempFolder folder;
    MIREL::RZKernel kernel;
    kernel.CreateDefaultModules();
    // The directory is built and written first, so that the later loads find the records the
    // adapter reads.
    ASSERT_TRUE(
        MIREL::RZDirBuilderImagescan(kernel.GetDataHolder()->GetDirectory(), kernel.GetLibrary()).Build());
    const std::string path = folder.Path("scan.vkf");
    ASSERT_TRUE(MIREL::RZWriterVKF(kernel.GetDataHolder()).Write(path));

    kernel.SetAdapter(std::make_unique<MIREL::RZXAImageScan>(&kernel), true);
    auto* adapter = dynamic_cast<MIREL::RZXAImageScan*>(kernel.GetAdapter());
    kernel.ConnectModules();
    ASSERT_NE(adapter->GetRawData(), nullptr);
    for (int reload = 0; reload < 3; ++reload) {
        // Opening empties the old document, so the adapter must let go of its raw data before Load
        // brings in new records.
        kernel.OpenDocument(path.c_str(), false);
        EXPECT_EQ(adapter->GetRawData(), nullptr);
        ASSERT_TRUE(kernel.GetReaderWriter()->Load(path.c_str(), false));
        kernel.ConnectModules();
        ASSERT_NE(adapter->GetRawData(), nullptr);
        EXPECT_EQ(adapter->GetRawData()[VKF::ImageScanLayout::kFormatFlag], 0);
        EXPECT_EQ(adapter->GetDiameterValue(0), 10.0f);
    }
}

} // namespace
