#include "pc/transfer/MakeScaledBitmap.h"
#include "base/project/Mr50Kernel.h"
#include "rebar/display/GreyBitmap.h"
#include "rebar/kernel/IActiveModel.h"
#include "tests/rebar/vkf/VkfTestFiles.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstdio>
#include <memory>
#include <string>

// The 48 x 48 thumbnails of rebar-scanner files: the preview a load for the
// information only draws, scaled into a toolkit bitmap and saved as PNG for
// ImageMagick's identify.
namespace {

std::string Identify(const std::string& path) {
    const std::string command = "identify -format '%m %w %h' '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char line[128] = {};
    return pipe && std::fgets(line, sizeof line, pipe.get()) ? line : "";
}

TEST(MakeScaledBitmap, PreviewsOfGeneratedFilesBecome48By48Bitmaps) {
    VkfTest::TempFolder folder;
    ASSERT_TRUE(VkfTest::MakeBarFiles(folder));
    wxImage::AddHandler(new wxPNGHandler);
    Mr50Kernel& kernel = Mr50Kernel::Instance();
    kernel.CreateDefaultModules();
    for (const char* name : {"image.BAR", "quick.BAR"}) {
        kernel.LoadFile(folder.Path(name).c_str(), true);
        ASSERT_TRUE(kernel.IsLoaded()) << name;
        const MIREL::DisplayHandle preview = kernel.GetActiveModel()->GetDisplayBitmap();
        ASSERT_NE(MIREL::GreyBitmap::FromHandle(preview), nullptr) << name;
        EXPECT_EQ(MIREL::GreyBitmap::FromHandle(preview)->GetWidth(), 33);
        const wxBitmap thumbnail = MakeScaledBitmap(preview, 48, 48);
        // A copy: the kernel may drop its picture now.
        kernel.Close();
        ASSERT_TRUE(thumbnail.IsOk()) << name;
        EXPECT_EQ(thumbnail.GetWidth(), 48);
        EXPECT_EQ(thumbnail.GetHeight(), 48);
        const std::string png = folder.Path(std::string(name) + ".png");
        ASSERT_TRUE(thumbnail.SaveFile(png, wxBITMAP_TYPE_PNG));
        EXPECT_EQ(Identify(png), "PNG 48 48") << name;
    }
}

TEST(MakeScaledBitmap, NoPictureGivesNoBitmap) {
    EXPECT_FALSE(MakeScaledBitmap(nullptr, 48, 48).IsOk());
    MIREL::GreyBitmap picture(33, 33);
    EXPECT_FALSE(MakeScaledBitmap(picture.GetHandle(), 0, 48).IsOk());
    // Grey values survive the scaling of a uniform picture.
    for (int y = 0; y < 33; ++y) {
        std::fill_n(picture.TopRow(y), 33, 160);
    }
    const wxImage image = MakeScaledBitmap(picture.GetHandle(), 48, 48).ConvertToImage();
    EXPECT_EQ(image.GetRed(47, 47), 160);
    EXPECT_EQ(image.GetBlue(0, 0), 160);
}

} // namespace
