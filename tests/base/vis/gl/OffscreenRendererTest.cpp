// Under Xvfb: a copy of a live scene drawn off-screen.

#include "base/vis/gl/OffscreenRenderer.h"
#include "base/vis/gl/glpp.h"
#include "common/OptionMap.h"
#include "tests/base/vis/gl/GLTestSupport.h"

#include <vtkImageActor.h>
#include <vtkImageProperty.h>
#include <vtkOpenGLRenderer.h>
#include <vtkPointData.h>
#include <vtkPropCollection.h>

#include <set>

namespace {

// A 2 x 2 image, black on the left and blue on the right, to be magnified;
// it is drawn from pixel centre to pixel centre.
vtkSmartPointer<vtkImageData> TwoColumns() {
    // Pixels run along x first, three bytes each, so the twelve values are row 0 (0,0,0 then
    // 0,0,255) followed by the same two pixels for row 1.
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(2, 2, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    auto* p = static_cast<unsigned char*>(image->GetScalarPointer());
    const unsigned char values[] = {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255};
    std::copy(std::begin(values), std::end(values), p);
    return image;
}

class Offscreen : public LiveWindowTest {
protected:
    // The base SetUp has to run first, since everything after it works on renderer and window. The
    // final Render means that each test starts from a scene that has already been drawn once.
    void SetUp() override {
        LiveWindowTest::SetUp();
        renderer->SetBackground(1.0, 1.0, 1.0);
        // A second background colour is set while the gradient stays off. The copy must carry the
        // colour over without switching the gradient on; any green drawn by mistake would spoil
        // the count of other colours.
        renderer->SetBackground2(0.0, 1.0, 0.0);
        renderer->AddActor(quad);
        LookAtQuad(renderer);
        window->Render();
    }

    // The fixture keeps its own reference, so a test can take the quad out of the renderer, or
    // count its references, without losing it.
    vtkSmartPointer<vtkActor> quad = MakeRedQuad();
};

TEST_F(Offscreen, CopiesTheSceneAndDrawsIt) {
    OffscreenRenderer offscreen(window, 640, 480);
    ASSERT_TRUE(offscreen.IsValid());
    ASSERT_TRUE(offscreen.CopyScene(renderer));
    EXPECT_TRUE(offscreen.Render());
    vtkSmartPointer<vtkImageData> image = offscreen.GetImage();
    const ColourCounts counts = CountColours(image);
    EXPECT_EQ(counts.other, 0);
    // At parallel scale 1 the view is 2 high and 2 * 640 / 480 = 2.667 wide, an area of 5.333. A
    // quad of area 1 fills 0.1875 of that: 57600 of 307200 pixels, with 614 allowed for the edges.
    EXPECT_NEAR(static_cast<double>(counts.red), 640 * 480 * 0.1875, 640 * 480 * 0.002);
    vtkOpenGLRenderer* copy = offscreen.GetRenderer();
    EXPECT_EQ(copy->GetBackground()[1], 1.0);
    EXPECT_EQ(copy->GetBackground2()[0], 0.0);
    EXPECT_EQ(copy->GetBackground2()[1], 1.0);
    EXPECT_FALSE(copy->GetGradientBackground());
    EXPECT_TRUE(copy->GetViewProps()->IsItemPresent(quad));
}

TEST_F(Offscreen, NullSceneGivesFalseAndARedPicture) {
    OffscreenRenderer offscreen(window, 320, 200);
    EXPECT_FALSE(offscreen.CopyScene(nullptr));
    offscreen.Render();
    // With no scene copied, each of the 64000 pixels has to be red, so a failed copy cannot be
    // mistaken for an empty white scene.
    EXPECT_EQ(CountColours(offscreen.GetImage()).red, 320 * 200);
}

TEST_F(Offscreen, ImageActorKeepsOpacityAndNearestSampling) {
    // Without the quad the image actor is the only prop, which the item counts below rely on.
    renderer->RemoveActor(quad);
    vtkNew<vtkImageActor> live;
    live->SetInputData(TwoColumns());
    live->SetOpacity(0.5);
    live->InterpolateOff();
    // Over x and y from -0.5 to 0.5, the middle quarter of a 400 x 300 picture.
    live->SetPosition(-0.5, -0.5, 0.0);
    renderer->AddViewProp(live);
    window->Render();

    OffscreenRenderer offscreen(window, 400, 300);
    ASSERT_TRUE(offscreen.CopyScene(renderer));
    offscreen.Render();
    vtkPropCollection* props = offscreen.GetRenderer()->GetViewProps();
    ASSERT_EQ(props->GetNumberOfItems(), 1);
    auto* copy = vtkImageActor::SafeDownCast(props->GetItemAsObject(0));
    ASSERT_NE(copy, nullptr);
    // Unlike the quad, which is shared with the live scene, an image actor is duplicated: the copy
    // has its own mapper and property and shares only the input image.
    EXPECT_NE(copy, live.Get());
    EXPECT_EQ(copy->GetOpacity(), 0.5);
    EXPECT_FALSE(copy->GetInterpolate());
    EXPECT_EQ(copy->GetInput(), live->GetInput());
    EXPECT_NE(copy->GetMapper(), live->GetMapper());
    EXPECT_NE(copy->GetProperty(), live->GetProperty());
    int copyExtent[6];
    copy->GetDisplayExtent(copyExtent);
    int liveExtent[6];
    live->GetDisplayExtent(liveExtent);
    EXPECT_TRUE(std::equal(copyExtent, copyExtent + 6, liveExtent));

    // Half-transparent over white, and only the two colours: no blend between them.
    vtkSmartPointer<vtkImageData> image = offscreen.GetImage();
    // Row 150 crosses the image, which spans x = 125 to 275. The three colours expected are white,
    // half-covered black and half-covered blue; interpolation would add shades between the last
    // two.
    std::set<Rgb> colours;
    for (int x = 0; x < 400; ++x)
        colours.insert(PixelAt(image, x, 150));
    EXPECT_TRUE(colours.contains(Rgb{255, 255, 255}));
    EXPECT_EQ(colours.size(), 3u);
    // Columns 160 and 240 lie well inside the left and right halves. Black at opacity 0.5 over
    // white gives 0.5 * 255 = 127.5, hence 128 within 2; blue keeps its full 255 because the white
    // behind it has 255 too.
    const Rgb dark = PixelAt(image, 200 - 40, 150);
    const Rgb blue = PixelAt(image, 200 + 40, 150);
    EXPECT_NEAR(dark[0], 128, 2);
    EXPECT_NEAR(blue[0], 128, 2);
    EXPECT_EQ(blue[2], 255);
    // The live actor is left as it was.
    EXPECT_EQ(live->GetOpacity(), 0.5);
    EXPECT_EQ(renderer->GetViewProps()->GetNumberOfItems(), 1);
}

TEST_F(Offscreen, CamerasMoveApart) {
    OffscreenRenderer offscreen(window, 320, 240);
    ASSERT_TRUE(offscreen.CopyScene(renderer));
    vtkCamera* copy = offscreen.GetRenderer()->GetActiveCamera();
    vtkCamera* live = renderer->GetActiveCamera();
    ASSERT_NE(copy, live);
    live->SetPosition(1.0, 2.0, 5.0);
    EXPECT_EQ(copy->GetPosition()[0], 0.0);
    // Each camera is changed in turn and the other is read, so a camera shared in either direction
    // would show up.
    copy->SetParallelScale(4.0);
    EXPECT_EQ(live->GetParallelScale(), 1.0);
    EXPECT_EQ(live->GetPosition()[1], 2.0);

    // A camera handed to Render is used for that render: from further away
    // the quad covers a sixteenth of its earlier area.
    vtkNew<vtkCamera> far;
    far->DeepCopy(copy);
    far->SetParallelScale(4.0);
    far->SetPosition(0.0, 0.0, 5.0);
    offscreen.Render(far);
    EXPECT_EQ(offscreen.GetRenderer()->GetActiveCamera(), far.Get());
    // Scale 4 makes each side of the quad a quarter as long, so 14400 red pixels shrink to 900.
    EXPECT_NEAR(static_cast<double>(CountColours(offscreen.GetImage()).red), 320 * 240 * 0.1875 / 16, 100);
}

TEST_F(Offscreen, SharedPropsStayLiveAndTheLivePictureIsUnchanged) {
    const auto before = LivePicture();
    // The count is taken before the copy exists. It must rise while the off-screen scene holds the
    // quad and return to this value once the inner block destroys that scene.
    const int references = quad->GetReferenceCount();
    {
        OffscreenRenderer offscreen(window, 1200, 900);
        ASSERT_TRUE(offscreen.CopyScene(renderer));
        offscreen.Render();
        EXPECT_GT(quad->GetReferenceCount(), references);
        EXPECT_EQ(LivePicture(), before);
    }
    EXPECT_EQ(quad->GetReferenceCount(), references);
    EXPECT_TRUE(renderer->GetViewProps()->IsItemPresent(quad));
    window->Render();
    EXPECT_EQ(LivePicture(), before);
}

TEST_F(Offscreen, SecondCopyReplacesTheFirst) {
    OffscreenRenderer offscreen(window, 320, 240);
    ASSERT_TRUE(offscreen.CopyScene(renderer));
    vtkNew<vtkRenderer> empty;
    empty->SetBackground(1.0, 1.0, 1.0);
    ASSERT_TRUE(offscreen.CopyScene(empty));
    offscreen.Render();
    // A quad left over from the first copy would cover some of the 76800 white pixels.
    EXPECT_EQ(CountColours(offscreen.GetImage()).white, 320 * 240);
}

TEST_F(Offscreen, MaximumSizeIsLoggedOnlyInDebugMode) {
    for (const bool debug : {false, true}) {
        writer->records.clear();
        // Debug mode is on only while the constructor runs, so the expected record must come from
        // construction.
        OptionMap::SetDebug(debug);
        const OffscreenRenderer offscreen(window, 64, 64);
        OptionMap::SetDebug(false);
        // OpenGL queries answer for the current context, so one is made current before the limit
        // is read.
        window->MakeCurrent();
        const int max = glpp::GetMaxRenderbufferSize().first;
        const std::string expected =
            "max offscreen size : " + std::to_string(max) + " x " + std::to_string(max);
        EXPECT_EQ(Records("OffscreenRenderer"),
                  debug ? std::vector<std::string>{expected} : std::vector<std::string>{});
    }
}

} // namespace
