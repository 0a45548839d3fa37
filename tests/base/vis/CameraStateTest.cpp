/*
 * Exercises the camera state, view preset and image helpers in two ways: against values worked out
 * by hand in case tables, and against Python programs that compute the same result on their own.
 * For the Python checks the input goes out as command arguments or scratch files, and the answer
 * comes back as text or bytes that are compared with what the C++ call left behind. A Python
 * command that fails yields empty text, so the comparison or read that follows fails too. No test
 * depends on another, since each builds its own objects or gets a new fixture.
 */
#include "base/vis/CameraState.h"
#include "ReferenceScript.h"
#include "base/vis/ViewHelpers.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCubeSource.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

#include <json/reader.h>
#include <json/writer.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace {

using KdTest::ShellQuoted;

// What a command prints on its standard output; nothing when it fails.
std::string Output(const std::string& command) {
    // Starting from a failing status means the text is dropped unless the call reports 0.
    int status = -1;
    std::string text = KdTest::CommandOutput(command, &status);
    return status == 0 ? text : std::string();
}

// JsonCpp's stream operator throws on malformed text, so the refused cases below must all be valid
// JSON of the wrong shape; otherwise they would fail here before reaching FromJson.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    std::istringstream in(text);
    in >> value;
    return value;
}

// Flattens the state so that one == compares all ten numbers exactly, with no tolerance. The order
// is view up, focal point, position, angle.
std::array<double, 10> Fields(const CameraState& s) {
    return {s.viewUp[0],     s.viewUp[1],   s.viewUp[2],   s.focalPoint[0], s.focalPoint[1],
            s.focalPoint[2], s.position[0], s.position[1], s.position[2],   s.viewAngle};
}

TEST(CameraState, DefaultJsonParsesWithPython) {
    const std::string text = Json::FastWriter().write(CameraState::Default().ToJson());
    // Python's == treats -1 and -1.0 as equal, so the float checks are what prove that whole
    // numbers are written with a decimal point. A failed assert exits with a non-zero status,
    // which Output turns into an empty string instead of "ok".
    const std::string script =
        "import json,sys; d=json.loads(sys.argv[1]); "
        "assert d == {'Position': [-1, 0, 0], 'ViewUp': [0, 0, -1], "
        "'FocalPoint': [0, 0, 0], 'ViewAngle': 30}, d; "
        "assert all(isinstance(v, float) for k in ('Position', 'ViewUp', 'FocalPoint') "
        "for v in d[k]) and isinstance(d['ViewAngle'], float); print('ok')";
    EXPECT_EQ(Output(std::string(KD_PYTHON) + " -c " + ShellQuoted(script) + " " + ShellQuoted(text)), "ok\n")
        << text;

    CameraState back;
    ASSERT_TRUE(back.FromJson(Parse(text)));
    EXPECT_EQ(Fields(back), Fields(CameraState::Default()));
    // A plainly constructed state is all zeros, angle included, and so differs from Default().
    EXPECT_EQ(Fields(CameraState()), (std::array<double, 10>{}));
}

// A quick scan 0 .. 10200 mm long in a view 500 mm wide (half width 250).
TEST(CentreShowing, KeepsAViewThatShowsTheCursorElseBringsTheCursorsRegionIn) {
    // The expected centre is the cursor, held half a width away from both ends of the scan: cursor
    // 150 gives 250, cursor 10100 gives 10200 - 250 = 9950, and 3000 stays as it is. The view 4850
    // to 5350 keeps its centre for a cursor at 5300 and also at exactly 4850, so the edge counts
    // as inside. A view wider than the scan cannot satisfy both ends and falls back to the middle,
    // 5100.
    const struct {
        const char* behaviour;
        double centre, halfWidth, cursor, expected;
    } cases[] = {
        {"the middle of a long scan, cursor near its start", 5100, 250, 150, 250},
        {"the middle of a long scan, cursor near its end", 5100, 250, 10100, 9950},
        {"cursor far from both ends", 5100, 250, 3000, 3000},
        {"cursor inside the view", 5100, 250, 5300, 5100},
        {"cursor on the view's edge", 5100, 250, 4850, 5100},
        {"a view wider than the scan, cursor outside it", 12000, 6000, 150, 5100},
        {"a view wider than the scan, cursor inside it", 3000, 6000, 150, 3000},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CentreShowing(c.centre, c.halfWidth, c.cursor, 0.0, 10200.0), c.expected)
            << c.behaviour;
}

TEST(CameraState, FromJsonTakesAllOrNothing) {
    const char* good = R"("Position": [1, 2, 3], "ViewUp": [0, 1, 0], "FocalPoint": [4, 5, 6])";
    const struct {
        const char* behaviour;
        std::string json;
        bool accepted;
        // Read only for accepted rows; the 0 in refused rows is a filler.
        double positionX;
    } cases[] = {
        {"complete", std::string("{") + good + R"(, "ViewAngle": 45})", true, 1.0},
        {"view up of two elements",
         R"({"Position": [1, 2, 3], "ViewUp": [0, 1], "FocalPoint": [4, 5, 6], "ViewAngle": 45})", false, 0},
        {"no view angle", std::string("{") + good + "}", false, 0},
        {"boolean element reads as 1",
         R"({"Position": [true, 2, 3], "ViewUp": [0, 1, 0], "FocalPoint": [4, 5, 6], "ViewAngle": 45})", true,
         1.0},
        {"text in the second element",
         R"({"Position": [1, "2", 3], "ViewUp": [0, 1, 0], "FocalPoint": [4, 5, 6], "ViewAngle": 45})", false,
         0},
        {"text in the third element",
         R"({"Position": [1, 2, 3], "ViewUp": [0, 1, 0], "FocalPoint": [4, 5, "x"], "ViewAngle": 45})", false,
         0},
        {"text angle", std::string("{") + good + R"(, "ViewAngle": "45"})", false, 0},
        {"not an object", "[1, 2, 3]", false, 0},
        {"null", "null", false, 0},
    };
    for (const auto& c : cases) {
        // Starting from the default camera makes a partial write visible: several refused rows
        // hold valid fields next to the bad one, and copying any of those before the refusal would
        // change the state.
        CameraState state = CameraState::Default();
        const std::array<double, 10> before = Fields(state);
        EXPECT_EQ(state.FromJson(Parse(c.json)), c.accepted) << c.behaviour;
        if (c.accepted) {
            EXPECT_EQ(state.position[0], c.positionX) << c.behaviour;
            EXPECT_EQ(state.focalPoint[2], 6.0) << c.behaviour;
            EXPECT_EQ(state.viewAngle, 45.0) << c.behaviour;
        } else {
            EXPECT_EQ(Fields(state), before) << c.behaviour;
        }
    }
}

// Supplies a renderer holding one box, with no render window, so presets have visible bounds to
// frame without anything being drawn.
class ViewPresetTest : public ::testing::Test {
protected:
    ViewPresetTest() {
        cube->SetBounds(Bounds.data());
        mapper->SetInputConnection(cube->GetOutputPort());
        actor->SetMapper(mapper);
        renderer->AddActor(actor);
    }
    // The sides differ (64, 43 and 28) and the centre (32, 18.5, 16) is off the origin, so
    // mixed-up axes or a camera aimed at the origin would change the expected position.
    static constexpr std::array<double, 6> Bounds = {0, 64, -3, 40, 2, 30};
    vtkNew<vtkCubeSource> cube;
    vtkNew<vtkPolyDataMapper> mapper;
    vtkNew<vtkActor> actor;
    vtkNew<vtkRenderer> renderer;
};

// The camera that VTK's Python module reaches with the same steps.
TEST_F(ViewPresetTest, CamerasMatchVtkPython) {
    const struct {
        const char* name;
        unsigned view;
    } views[] = {{"top", 0}, {"front", 1}, {"frontleft", 5}, {"backright", 8}};
    for (const auto& v : views) {
        // The renderer and its camera are reused for all four views, while each reference run is a
        // new process. A preset must therefore give the same camera whatever view was applied
        // before it.
        const ViewPreset preset(v.view);
        // The script receives the six bounds first, then one "azimuth,elevation,flag" argument per
        // step, in the order the steps are listed.
        std::string command = std::string(KD_PYTHON) + " '" +
                              KdTest::SourcePath("tests/base/vis/view_presets_reference.py") + "'";
        for (double b : Bounds)
            command += " " + std::to_string(b);
        for (const auto& step : preset.GetSteps())
            command += " " + std::to_string(step.azimuth) + "," + std::to_string(step.elevation) + "," +
                       (step.fromCurrent ? "1" : "0");
        // The reply is six numbers, position then view up. If the script fails the stream is
        // empty, so the first read stops the test and names the view.
        std::istringstream reference(Output(command));
        std::array<double, 6> expected{};
        for (double& value : expected)
            ASSERT_TRUE(reference >> value) << v.name;

        preset.Apply(renderer);
        vtkCamera* camera = renderer->GetActiveCamera();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(camera->GetPosition()[i], expected[i], 1e-9) << v.name << " position " << i;
            EXPECT_NEAR(camera->GetViewUp()[i], expected[3 + i], 1e-9) << v.name << " view up " << i;
        }
    }
}

TEST_F(ViewPresetTest, StepListsAndTheEmptyPreset) {
    EXPECT_EQ(ViewPreset(5).GetSteps().size(), 3u);
    EXPECT_FALSE(ViewPreset(5).GetSteps()[0].fromCurrent);
    EXPECT_TRUE(ViewPreset(5).GetSteps()[2].fromCurrent);
    EXPECT_EQ(ViewPreset(7).GetSteps()[1].azimuth, -135.0);
    EXPECT_EQ(ViewPreset(2).GetSteps()[0].azimuth, -90.0);
    EXPECT_TRUE(ViewPreset(9).GetSteps().empty());

    // View 9 has no steps, so applying it must leave the camera where this puts it.
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetPosition(3, 4, 5);
    ViewPreset(9).Apply(renderer);
    EXPECT_EQ(camera->GetPosition()[2], 5.0);
    // The null calls have no expectation attached; they pass by returning without a crash.
    ViewPreset(0).Apply(nullptr);
    ResetCameraToDefault(nullptr);
}

TEST(CloneCamera, CopiesTheState) {
    vtkNew<vtkCamera> source;
    source->SetPosition(1, 2, 3);
    source->SetFocalPoint(0, 1, 0);
    source->SetViewAngle(40);
    source->SetParallelProjection(true);
    vtkSmartPointer<vtkCamera> clone;
    // The raw pointer comes back with a reference owned by the caller. TakeReference adopts it,
    // whereas plain assignment would add a second one and leak the camera.
    clone.TakeReference(CloneCamera(source));
    ASSERT_NE(clone.Get(), source.Get());
    CameraState a, b;
    a.ReadFrom(source);
    b.ReadFrom(clone);
    EXPECT_EQ(Fields(a), Fields(b));
    // Checked separately because Fields does not carry the projection mode.
    EXPECT_TRUE(clone->GetParallelProjection());
}

TEST(CreateTriangle, FilledOrOutlined) {
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    vtkSmartPointer<vtkPolyData> filled = CreateTriangle(p0, p1, p2, true);
    EXPECT_EQ(filled->GetNumberOfPoints(), 3);
    EXPECT_EQ(filled->GetNumberOfPolys(), 1);
    EXPECT_EQ(filled->GetNumberOfLines(), 0);
    vtkSmartPointer<vtkPolyData> outline = CreateTriangle(p0, p1, p2, false);
    EXPECT_EQ(outline->GetNumberOfPoints(), 3);
    // The outline is three separate line cells; a single closed polyline would count as 1.
    EXPECT_EQ(outline->GetNumberOfLines(), 3);
    EXPECT_EQ(outline->GetNumberOfPolys(), 0);
    EXPECT_EQ(outline->GetPoint(1)[0], 1.0);
}

TEST(PlaceAlongAxis, SkipsNullWithoutAStep) {
    vtkNew<vtkActor> a, b;
    a->SetPosition(7, 8, 9);
    b->SetPosition(1, 2, 3);
    vtkProp3D* props[] = {a, nullptr, b};
    // Axis 0, start -5, spacing 0.5. The null entry uses up no slot, so the third prop lands at
    // -4.5 and not at -4. The other two coordinates stay as they were.
    PlaceAlongAxis(props, 3, 0, -5, 0.5);
    const double placed[2][3] = {{-5, 8, 9}, {-4.5, 2, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a->GetPosition()[i], placed[0][i]) << i;
        EXPECT_EQ(b->GetPosition()[i], placed[1][i]) << i;
    }
}

// Builds a single row of pixels whose first component is at full value (1.0 for float, 255
// otherwise) and the rest zero: pure red for three components, and red with zero alpha for four.
vtkSmartPointer<vtkImageData> Image(int type, int components, int width) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(0, width - 1, 0, 0, 0, 0);
    image->AllocateScalars(type, components);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < components; ++c)
            image->SetScalarComponentFromDouble(x, 0, 0, c, c == 0 ? (type == VTK_FLOAT ? 1.0 : 255.0) : 0.0);
    return image;
}

TEST(DesaturateExtent, DesignedValues) {
    const int all[6] = {0, 5, 0, 0, 0, 0};
    vtkSmartPointer<vtkImageData> bytes = Image(VTK_UNSIGNED_CHAR, 4, 6);
    ASSERT_TRUE(DesaturateExtent(bytes, all, 0.75));
    // Red started at 255 and the other two at 0, so equal values in all three show that the colour
    // is gone.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(bytes->GetScalarComponentAsDouble(2, 0, 0, c), 211.0) << c;
    EXPECT_EQ(bytes->GetScalarComponentAsDouble(2, 0, 0, 3), 0.0); // alpha stays

    vtkSmartPointer<vtkImageData> floats = Image(VTK_FLOAT, 3, 6);
    ASSERT_TRUE(DesaturateExtent(floats, all, 0.5));
    EXPECT_NEAR(floats->GetScalarComponentAsDouble(0, 0, 0, 1), 0.6495, 1e-6);

    vtkSmartPointer<vtkImageData> right = Image(VTK_UNSIGNED_CHAR, 3, 6);
    // Both x bounds lie past the last column, 5, and are pulled back to it. The region becomes
    // that one column rather than nothing, so pixel 5 changes and pixel 4 does not.
    const int beyond[6] = {10, 20, 0, 0, 0, 0};
    ASSERT_TRUE(DesaturateExtent(right, beyond, 0.75));
    EXPECT_EQ(right->GetScalarComponentAsDouble(5, 0, 0, 1), 211.0);
    EXPECT_EQ(right->GetScalarComponentAsDouble(4, 0, 0, 1), 0.0);

    const struct {
        const char* behaviour;
        int type;
        int components;
    } refused[] = {{"signed short", VTK_SHORT, 3}, {"two components", VTK_UNSIGNED_CHAR, 2}};
    for (const auto& c : refused) {
        vtkSmartPointer<vtkImageData> image = Image(c.type, c.components, 6);
        EXPECT_FALSE(DesaturateExtent(image, all, 0.75)) << c.behaviour;
        // The second component starts at 0, so a refused image that had been partly processed
        // would show here.
        EXPECT_EQ(image->GetScalarComponentAsDouble(0, 0, 0, 1), 0.0) << c.behaviour;
    }
}

TEST(DesaturateExtent, MatchesNumPyOnARandomRegion) {
    const int width = 17, height = 11, depth = 3;
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(0, width - 1, 0, height - 1, 0, depth - 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    auto* bytes = static_cast<unsigned char*>(image->GetScalarPointer());
    // The fixed seed repeats the same bytes on every run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(25);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::size_t count = std::size_t(width) * height * depth * 4;
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(byte(random));

    const ScratchFolder scratch;
    // Must be saved before DesaturateExtent runs, because that call overwrites these same bytes in
    // place.
    WriteValues(scratch.Path() / "image.u8", bytes, count);
    // The requested extent reaches out of the image on three sides.
    const int extent[6] = {3, 40, -2, 6, 1, 9};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script starts. Its extent is the requested one already cut to the image: x 3 to 40 becomes 3
    // to 16, y -2 to 6 becomes 0 to 6, z 1 to 9 becomes 1 to 2. The shape runs depth, height,
    // width because x varies fastest in memory.
    std::ofstream(scratch.Path() / "region.json")
        << "{\"shape\": [" << depth << ", " << height << ", " << width
        << "], \"extent\": [3, 16, 0, 6, 1, 2], \"factor\": 0.75}";
    ASSERT_TRUE(RunReference("desaturate_reference.py", scratch.Path()));
    const std::vector<unsigned char> expected = ReadValues<unsigned char>(scratch.Path() / "expected.u8");
    // Guards the indexing in the loop below.
    ASSERT_EQ(expected.size(), count);

    ASSERT_TRUE(DesaturateExtent(image, extent, 0.75));
    // Covers the whole image, so pixels outside the region and the alpha bytes are checked as
    // well. The casts make a mismatch print as numbers instead of characters.
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(int(bytes[i]), int(expected[i])) << "byte " << i;
}

} // namespace
