/*
 * Checks how an image panel scales its bitmap to its own size and when it makes the scaled copy
 * anew. The tests hand a red and blue bitmap to a 200 x 100 panel in a shown frame and force a
 * paint, which is when the scaled copy is made. One test reads the pixels back from the X server;
 * the others look at GetScaledBitmap(), where IsSameAs tells a kept copy from a new one because it
 * compares the shared bitmap data, not the pixels.
 */
#include "pc/wx/WxImagePanel.h"
#include "tests/pc/wx/WxTestSupport.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <string>

namespace {

// Left half red, right half blue.
wxBitmap RedBlue(int width, int height) {
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, x < width / 2 ? 255 : 0, 0, x < width / 2 ? 0 : 255);
    return wxBitmap(image, -1);
}

class WxImagePanelTest : public FrameTest {
protected:
    void SetUp() override {
        // Has to come first, since it creates the host that becomes the panel's parent.
        FrameTest::SetUp();
        host->SetBackgroundColour(*wxWHITE);
        panel = new WxImagePanel(host, wxID_ANY, wxPoint(20, 10), wxSize(200, 100));
    }

    // Paints now and lets the X server catch up.
    void Paint() {
        panel->Refresh(true);
        // Carries out the pending repaint at once instead of leaving it to the event loop.
        panel->Update();
        PumpFor(0.1);
    }

    void Resize(int width, int height) {
        panel->SetSize(width, height);
        PumpUntil([&] { return panel->GetClientSize() == wxSize(width, height); });
    }

    WxImagePanel* panel = nullptr;
};

TEST_F(WxImagePanelTest, BitmapIsShownScaledToPanel) {
    panel->SetBitmap(RedBlue(100, 50));
    ShowAndWait(panel);
    Paint();
    const wxImage screen = ScreenPixels(panel);
    ASSERT_TRUE(screen.IsOk());
    ASSERT_EQ(screen.GetSize(), wxSize(200, 100));
    // The colour edge of the scaled bitmap lies at x = 100, so the probes at 95 and 105 keep five
    // pixels away from it and don't depend on how scaling blends the edge.
    struct Probe {
        int x, y;
        bool red;
    };
    // Unscaled, the bitmap would end at (100, 50) and leave the rest unpainted.
    for (const Probe p : {Probe{0, 0, true}, Probe{95, 95, true}, Probe{105, 5, false}, Probe{199, 99, false},
                          Probe{150, 75, false}}) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(screen.GetRed(p.x, p.y), p.red ? 255 : 0);
        EXPECT_EQ(screen.GetGreen(p.x, p.y), 0);
        EXPECT_EQ(screen.GetBlue(p.x, p.y), p.red ? 0 : 255);
    }
}

TEST_F(WxImagePanelTest, ScaledCopyIsMadeOncePerSize) {
    panel->SetBitmap(RedBlue(100, 50));
    ShowAndWait(panel);
    Paint();
    const wxBitmap first = panel->GetScaledBitmap();
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetSize(), wxSize(200, 100));
    Paint();
    EXPECT_TRUE(panel->GetScaledBitmap().IsSameAs(first));

    Resize(300, 100);
    Paint();
    const wxBitmap second = panel->GetScaledBitmap();
    EXPECT_EQ(second.GetSize(), wxSize(300, 100));
    EXPECT_FALSE(second.IsSameAs(first));
    Paint();
    EXPECT_TRUE(panel->GetScaledBitmap().IsSameAs(second));
}

TEST_F(WxImagePanelTest, BitmapOfPanelSizeIsDrawnUnscaled) {
    const wxBitmap bitmap = RedBlue(200, 100);
    panel->SetBitmap(bitmap);
    ShowAndWait(panel);
    Paint();
    // When the sizes match, the panel hands back the very data it was given, not an equal copy.
    EXPECT_TRUE(panel->GetScaledBitmap().IsSameAs(bitmap));
}

TEST_F(WxImagePanelTest, NewBitmapOrInvalidImageDropsScaledCopy) {
    panel->SetBitmap(RedBlue(100, 50));
    ShowAndWait(panel);
    Paint();
    ASSERT_TRUE(panel->GetScaledBitmap().IsOk());
    panel->SetBitmap(RedBlue(10, 10));
    // Checked before the next paint: SetBitmap itself drops the old copy.
    EXPECT_FALSE(panel->GetScaledBitmap().IsOk());
    Paint();
    EXPECT_EQ(panel->GetScaledBitmap().GetSize(), wxSize(200, 100));
    panel->SetImage(wxImage());
    Paint();
    EXPECT_FALSE(panel->GetScaledBitmap().IsOk());
}

} // namespace
