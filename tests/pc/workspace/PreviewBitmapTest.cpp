/*
 * Checks that a bitmap passed to SetPreviewImage comes back from the model as its preview image,
 * in full and scaled to a given size, using a small scan made by a Python script.
 */
#include "pc/workspace/PreviewBitmap.h"

#include "base/model/Model.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include <cstdlib>
#include <string>

namespace {
std::string GeneratedScan(const KdTest::TempFolder& folder) {
    const std::string path = folder.Path("scan.zscan").string();
    const std::string command = std::string(KD_PYTHON) + " '" + KdTest::SourcePath("tools/make_zscan.py") +
                                "' scan '" + path + "' --kind 4x4 --samples 64 --ascans 40 >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}
} // namespace

TEST(PreviewBitmap, TheBitmapReachesTheModelAsItsImage) {
    KdTest::TempFolder folder;
    Model model;
    model.SetRenderingEnabled(false, false);
    wxImage picture(640, 480);
    picture.SetRGB(wxRect(0, 0, 640, 480), 10, 200, 30);
    const wxBitmap bitmap(picture);
    // With no scan open the call reports failure; the same bitmap is accepted further down.
    EXPECT_FALSE(SetPreviewImage(model, bitmap)) << "no scan";
    model.OpenScan(GeneratedScan(folder), true);
    // A default-constructed wxBitmap is not valid, so it is refused although a scan is open.
    EXPECT_FALSE(SetPreviewImage(model, wxBitmap()));
    ASSERT_TRUE(SetPreviewImage(model, bitmap));
    const wxImage whole = model.GetPreviewImage(0);
    EXPECT_EQ(whole.GetSize(), wxSize(640, 480));
    EXPECT_EQ(whole.GetGreen(320, 240), 200);
    // The 640x480 picture is 4:3, yet the request for 96 gives a square image.
    EXPECT_EQ(model.GetPreviewImage(96).GetSize(), wxSize(96, 96));
}
