/*
 * Loads bar files through a whole kernel and checks which display module is installed and how
 * large the resulting picture is. The files are made once for the suite in a shared temporary
 * folder, while each test works on a kernel of its own. CreateDefaultModules comes before the
 * first LoadFile, since it is what puts the type builder into the kernel.
 */
#include "rebar/core/RZKernel.h"
#include "rebar/display/GreyBitmap.h"
#include "rebar/kernel/IActiveImageScanModel.h"
#include "rebar/kernel/IActiveModel.h"
#include "rebar/typebuilder/RZTypeBuilder.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A kernel with the type builder: every load installs the module set of the
// file's kind, and the state machine carries it through processing and
// drawing, so a picture is there when the load returns.
namespace {

// The type builder comes in through this factory method, which CreateDefaultModules relies on. It
// is bound to this kernel, the one whose modules it has to install.
class BuiltKernel : public MIREL::RZKernel {
protected:
    std::unique_ptr<MIREL::ARZTypeBuilder> CreateTypeBuilder() override {
        return std::make_unique<MIREL::RZTypeBuilder>(this);
    }
};

class KernelLoad : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The folder must exist before MakeBarFiles can
    // write into it.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<VkfTest::TempFolder>();
        ASSERT_TRUE(VkfTest::MakeBarFiles(*folder_));
    }
    static void TearDownTestSuite() { folder_.reset(); }
    static std::string Fixture(const std::string& name) { return folder_->Path(name); }

    // The picture the model hands out, null when there is none.
    const MIREL::GreyBitmap* Picture() {
        // Without a model a null handle is passed on, and the result is a null picture, so tests
        // can call this after a failed load too.
        MIREL::IActiveModel* model = kernel_.GetActiveModel();
        return MIREL::GreyBitmap::FromHandle(model ? model->GetDisplayBitmap() : nullptr);
    }

    static std::unique_ptr<VkfTest::TempFolder> folder_;
    BuiltKernel kernel_;
};
std::unique_ptr<VkfTest::TempFolder> KernelLoad::folder_;

TEST_F(KernelLoad, DefaultModulesIncludeTheTypeBuilder) {
    EXPECT_TRUE(kernel_.CreateDefaultModules());
    ASSERT_NE(kernel_.GetTypeBuilder(), nullptr);
    EXPECT_STREQ(kernel_.GetTypeBuilder()->GetName(), "RZTypeBuilder");
}

TEST_F(KernelLoad, FullAndPreviewLoadsDrawTheirPictures) {
    ASSERT_TRUE(kernel_.CreateDefaultModules());
    // All four loads run on one kernel, so each row also has to replace the modules of the row
    // before. A preview picture has a sixth of the full side: 198 / 6 = 33.
    const struct {
        const char* file;
        bool infoOnly;
        int side;
        const char* display;
    } cases[] = {
        {"image.BAR", false, 198, "DocumentDisplay.ImageScan.Generic.Win"},
        {"quick.BAR", false, 198, "DocumentDisplay.QuickScan.Generic.Win"},
        {"image.BAR", true, 33, "DocumentDisplay.ImageScan.Preview.Win"},
        {"quick.BAR", true, 33, "DocumentDisplay.QuickScan.Preview.Win"},
    };
    for (const auto& c : cases) {
        kernel_.LoadFile(Fixture(c.file).c_str(), c.infoOnly);
        ASSERT_TRUE(kernel_.IsLoaded()) << c.file;
        EXPECT_STREQ(kernel_.GetDisplayModule()->GetName(), c.display);
        // Fetched anew after each load, as the picture belongs to the model installed by that
        // load.
        const MIREL::GreyBitmap* picture = Picture();
        ASSERT_NE(picture, nullptr) << c.file;
        EXPECT_EQ(picture->GetWidth(), c.side);
        EXPECT_EQ(picture->GetHeight(), c.side);
    }
}

TEST_F(KernelLoad, AFileWithoutModuleSetIsNotLoaded) {
    ASSERT_TRUE(kernel_.CreateDefaultModules());
    // A good load comes first, so that the checks below prove that the failed one also clears the
    // loaded state and the old picture.
    kernel_.LoadFile(Fixture("image.BAR").c_str(), false);
    ASSERT_TRUE(kernel_.IsLoaded());
    kernel_.LoadFile(Fixture("short.BAR").c_str(), false);
    EXPECT_FALSE(kernel_.IsLoaded());
    EXPECT_EQ(Picture(), nullptr);
}

} // namespace
