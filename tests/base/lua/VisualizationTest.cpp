/*
 * Checks what the Lua Visualization object does to a model and a 3D view. The fixture opens a
 * generated scan in a model with made-up section pictures and hands model and view to the
 * connector, through which the scripts reach them. The tests run short scripts and then compare
 * the returned global, the model's state, the recorded calls or the connector's text. Saved
 * pictures and VTK files are read back by outside programs. The last test leaves the connector
 * without a model.
 */
#include "LuaTestSupport.h"

#include "base/model/Model.h"
#include "base/model/SettingDescriptors.h"
#include "base/scan/Scan.h"
#include "base/vis/CameraState.h"
#include "common/UnitsSelector.h"
#include "tests/support/Paths.h"

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <wx/image.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

namespace {

using ::testing::HasSubstr;

// A view that records what scripts ask of it and grabs a fixed picture.
class RecordingView : public Lua::View3D {
public:
    vtkRenderer* GetRenderer() override { return renderer; }
    void Render() override { ++renders; }
    // The frame count is kept so that a test can check what the caller asked for; the unequal
    // sides of the picture would show width and height swapped.
    wxImage GrabImage(unsigned antialiasFrames) override {
        grabs.push_back(antialiasFrames);
        return wxImage(7, 5);
    }

    vtkNew<vtkRenderer> renderer;
    int renders = 0;
    std::vector<unsigned> grabs;
};

// The cut planes' coloured pictures are the model's work; here each is a
// known pattern of the section's size, so a picture saved either way can be
// compared pixel for pixel.
class SectionModel : public Model {
public:
    vtkSmartPointer<vtkImageData> GetCrossSectionImage(char direction, bool values) override {
        // The flag is stored inverted: true means that colours were asked for, false that plain
        // values were.
        coloured.push_back(!values);
        // Each direction has its own width, so the size of a saved picture tells which section it
        // came from.
        const int width = direction == 'x' ? 11 : direction == 'y' ? 13 : 17;
        auto image = vtkSmartPointer<vtkImageData>::New();
        image->SetDimensions(width, 9, 1);
        image->AllocateScalars(VTK_UNSIGNED_CHAR, direction == 'z' ? 4 : 3);
        auto* bytes = static_cast<unsigned char*>(image->GetScalarPointer());
        const int components = image->GetNumberOfScalarComponents();
        // Bytes wrap at 256: for 'y', which is 121, byte 4 is 4 * 37 + 121 = 269 and is stored as
        // 13. The Python check of the saved VTK file repeats this formula, so both must change
        // together.
        for (int i = 0; i < width * 9 * components; ++i)
            bytes[i] = static_cast<unsigned char>(i * 37 + direction);
        return image;
    }
    std::vector<bool> coloured;
};

// Members are destroyed in reverse order, so the engine and connector in f go before the model and
// the view they point at.
class VisualizationScript : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        CommandOutput(std::string(KD_PYTHON) + " " + Quoted(KdTest::SourcePath("tools/make_zscan.py")) +
                          " scan " + Quoted(scanFile) + " --kind quick --samples 64 --ascans 16 >/dev/null",
                      &status);
        ASSERT_EQ(status, 0);
        model.SetRenderingEnabled(false, false);
        model.OpenScan(scanFile, false);
        f.connector.model = &model;
        f.connector.view = &view;
    }

    // Runs the script with a Visualization object "v"; gives the global
    // "answer".
    std::string Answer(const std::string& script, bool succeeds = true) {
        // All calls in one test share the engine and the model, so settings made by one script are
        // seen by the next. When the run fails, the answer is expected to stay the empty text set
        // here; the check of success does not stop the test.
        LuaEngine::Variables outputs{{"answer", ""}};
        EXPECT_EQ(f.Run("local v = Visualization() " + script, outputs), succeeds) << script << "\n"
                                                                                   << f.connector.Text();
        return outputs["answer"];
    }

    TempFolder folder;
    const std::string scanFile = (folder.Path() / "quick.zscan").string();
    SectionModel model;
    RecordingView view;
    EngineFixture f;
};

TEST_F(VisualizationScript, EveryObjectWordReachesItsOwnColour) {
    const char* const words[] = {"surfacex", "surfacey", "outlinex", "outliney", "grid",
                                 "tlmarker", "cursor",   "backgnd",  "coverage", "ambiguity"};
    // All ten colours are set before the first is read. Red carries the index, so two words that
    // share one colour would show the later index twice.
    for (int i = 0; i < 10; ++i)
        Answer("v:SetObjectColor3D('" + std::string(words[i]) + "', " + std::to_string(i) + ", 2, 3)");
    std::string expected;
    for (int i = 0; i < 10; ++i)
        expected += std::to_string(i) + "23 ";
    EXPECT_EQ(
        Answer("answer = '' for _, w in ipairs({'SurfaceX', 'surfacey', 'OUTLINEX', 'outliney', 'grid', "
               "'tlmarker', 'cursor', 'backgnd', 'coverage', 'ambiguity'}) do "
               "local r, g, b = v:GetObjectColor3D(w) answer = answer .. r .. g .. b .. ' ' end"),
        expected);
    // The index of a word in the list is its red value: backgnd is 7 and ambiguity is 9.
    EXPECT_EQ(model.GetBackgroundColor(), wxColour(7, 2, 3));
    EXPECT_EQ(model.GetAmbiguousAreaColor(), wxColour(9, 2, 3));
}

TEST_F(VisualizationScript, EveryVisibilityWordReachesItsOwnObject) {
    // Each word is paired with the model's own getter, so the check does not rest on the script's
    // getter alone, which could share a wrong mapping with the setter.
    const std::vector<std::pair<const char*, bool (ModelBase::*)() const>> objects = {
        {"surfacex", &ModelBase::IsSurfaceXVisible}, {"surfacey", &ModelBase::IsSurfaceYVisible},
        {"outlinex", &ModelBase::IsOutlineXVisible}, {"outliney", &ModelBase::IsOutlineYVisible},
        {"grid", &ModelBase::IsGridVisible},         {"tlmarker", &ModelBase::IsStartPointVisible}};
    for (const auto& [word, isVisible] : objects) {
        for (const bool visible : {false, true}) {
            const std::string flag = visible ? "true" : "false";
            EXPECT_EQ(Answer("v:SetObjectVisibility3D('" + std::string(word) + "', " + flag +
                             ") answer = tostring(v:GetObjectVisibility3D('" + word + "'))"),
                      flag);
            EXPECT_EQ((model.*isVisible)(), visible) << word;
        }
    }
    // The cursor has a colour but no visibility, so the word that the colour methods take raises
    // an error here and ends the run.
    EXPECT_THAT(Answer("v:GetObjectVisibility3D('cursor')", false), ::testing::IsEmpty());
    EXPECT_THAT(f.connector.Text(),
                HasSubstr("Lua::Model::GetObjectVisibility3D: invalid 3D object! (cursor)"));
}

TEST_F(VisualizationScript, NumbersAreClampedAndTheThicknessRefused) {
    struct Case {
        std::string call;
        std::function<int()> read;
        int expected;
    };
    // Transparency is kept as its complement: 30 gives an opacity of 100 - 30 = 70, and 150 ends
    // at 0. Depths are held between 100 and 1000, and a contrast of 0 becomes 1.
    const std::vector<Case> cases = {
        {"v:SetObjectColor3D('Grid', 300, -5, 128)", [&] { return int(model.GetGridColor().Red()); }, 255},
        {"v:SetObjectColor3D('Grid', 300, -5, 128)", [&] { return int(model.GetGridColor().Green()); }, 0},
        {"v:SetCrossSectionTransparency(30)", [&] { return model.GetCrossSectionOpacity(); }, 70},
        {"v:SetCrossSectionTransparency(150)", [&] { return model.GetCrossSectionOpacity(); }, 0},
        {"v:SetCrossSectionContrast(0)", [&] { return model.GetCrossSectionContrast(); }, 1},
        {"v:SetCrossSectionContrast(500)", [&] { return model.GetCrossSectionContrast(); }, 100},
        {"v:SetDisplayThreshold(-3)", [&] { return model.GetSurfaceThreshold(); }, 0},
        {"v:SetMaxVisibleDepth(5000)", [&] { return int(model.GetMaxVisibleDepth()); }, 1000},
        {"v:SetMaxVisibleDepth(1)", [&] { return int(model.GetMaxVisibleDepth()); }, 100},
        {"v:SetCrossSectionZThickness(100)", [&] { return model.GetSumUpThicknessSamples(); }, 100},
        {"v:SetCrossSectionColor('Copper')", [&] { return model.GetColorScheme(); }, 2},
        {"v:SetCrossSectionZSumUpType('MEAN')", [&] { return model.GetSumUpType(); }, 1},
    };
    for (const Case& c : cases) {
        Answer(c.call);
        EXPECT_EQ(c.read(), c.expected) << c.call;
    }
    // These raise an error instead of being clamped. A direction is quoted as the script wrote it,
    // while a colour or perspective comes back in lower case, so 'Green' is reported as green.
    const std::vector<std::pair<std::string, std::string>> errors = {
        {"v:SetCrossSectionZThickness(0)",
         "Lua::Model::SetCrossSectionZThickness: invalued thickness! (below 1)"},
        {"v:SetCrossSectionZThickness(101)",
         "Lua::Model::SetCrossSectionZThickness: invalid thickness! (above 100)"},
        {"v:SetCrossSectionZSumUpType('sum')", "Model::SetCrossSectionZSumUpType: invalid type! (sum)"},
        {"v:SetCrossSectionColor('Green')", "Lua::Model::SetCrossSectionColor: invalid color! (green)"},
        {"v:SetCrossSectionPos('Q', 1)", "Lua::Model::SetCrossSectionPos: invalid direction! (Q)"},
        {"v:ShowCrossSection('W')", "Lua::Model::ShowCrossSection: invalid direction! (W)"},
        {"v:SetViewPerspective3D('Above')", "Lua::Model::SetViewPerspective3D: invalid perspective! (above)"},
    };
    for (const auto& [call, text] : errors) {
        Answer(call, false);
        EXPECT_THAT(f.connector.Text(), HasSubstr(text));
    }
}

// The numbers scripts set reach the stored settings through the settings
// table's rows: both ends of each row's range and one value inside, in the
// stored form, set by the script, saved, reopened in a fresh model and the
// same stored value again.
TEST_F(VisualizationScript, ScriptNumbersRoundTripThroughTheSettingsRows) {
    // The second name is the settings row that the script method has to reach. Transparency goes
    // to the opacity row, whose stored form is the number the script passes.
    const std::pair<const char*, const char*> methods[] = {
        {"SetCrossSectionContrast", "CrossSectionContrast"},
        {"SetCrossSectionTransparency", "CrossSectionOpacity"},
        {"SetDisplayThreshold", "SurfaceThreshold"}};
    for (const auto& [method, name] : methods) {
        const SettingDescriptor& row = SettingDescriptors::Row(name);
        // For a range of 0 to 100 the last value would be floor(100 / 3) = 33, away from both ends
        // and from the middle.
        for (const double held : {row.minimum, row.maximum, std::floor((row.minimum + row.maximum) / 3)}) {
            const int stored = SettingDescriptors::Stored(row, static_cast<int>(held)).asInt();
            Answer("v:" + std::string(method) + "(" + std::to_string(stored) + ")");
            EXPECT_EQ(SettingDescriptors::Stored(row, row.get(model)).asInt(), stored)
                << method << " " << stored;
            model.StoreSettingToJson(ModelBase::All);
            ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
            SectionModel reopened;
            reopened.SetRenderingEnabled(false, false);
            reopened.OpenScan(scanFile, true);
            EXPECT_EQ(SettingDescriptors::Stored(row, row.get(reopened)).asInt(), stored)
                << method << " " << stored << " reopened";
        }
    }
}

TEST_F(VisualizationScript, PerspectiveWordsTurnTheCameraAsThePresetDoes) {
    const char* const words[] = {"top",       "FRONT",      "Left",     "right",    "back",
                                 "frontleft", "FrontRight", "backleft", "BACKRIGHT"};
    // The position in the list is the preset's number, so the words must stay in this order.
    for (unsigned index = 0; index < 9; ++index) {
        // Moves the camera away first, so a word that does nothing cannot pass with the position
        // left by the one before.
        view.renderer->GetActiveCamera()->SetPosition(1, 2, 3);
        Answer("v:SetViewPerspective3D('" + std::string(words[index]) + "')");
        vtkNew<vtkRenderer> fresh;
        ViewPreset(index).Apply(fresh);
        double got[3];
        double want[3];
        view.renderer->GetActiveCamera()->GetPosition(got);
        fresh->GetActiveCamera()->GetPosition(want);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-9) << words[index];
    }
    EXPECT_EQ(view.renders, 9);
}

TEST_F(VisualizationScript, AScanNeverReadIsRefusedAndTheScriptGoesOn) {
    // The message is logged and not raised: the script reaches its last statement, and no panel is
    // switched.
    EXPECT_EQ(Answer("v:VisualizeScan(Scan()) answer = 'on'"), "on");
    EXPECT_THAT(f.connector.Text(), HasSubstr("Lua::Model::VisualizeScan: invalid argument!"));
    EXPECT_TRUE(f.connector.switches.empty());
    EXPECT_EQ(Answer("local s = Scan() s:ReadScanFile('" + scanFile + "') v:VisualizeScan(s) answer = 'on'"),
              "on");
    EXPECT_EQ(f.connector.switches, std::vector<std::string>{"visu"});
}

TEST_F(VisualizationScript, ScreenshotsComeFromTheViewWithoutAntialiasing) {
    EXPECT_EQ(Answer("local b = v:GetScreenshot() answer = b:GetWidth() .. 'x' .. b:GetHeight()"), "7x5");
    EXPECT_EQ(view.grabs, std::vector<unsigned>{0});
    f.connector.view = nullptr;
    EXPECT_EQ(Answer("answer = select('#', v:GetScreenshot())"), "0");
    EXPECT_THAT(f.connector.Text(), HasSubstr("Lua::Model: invalid object state!"));
}

// The letters are given in both cases, and Direction has to return them as they were given. AE
// counts the pixels that differ; compare writes the count to the error stream, hence the
// redirection, and the null: target drops the difference picture.
TEST_F(VisualizationScript, SectionsSavedDirectlyAndAsBitmapsAreTheSamePicture) {
    const std::map<std::string, std::string> sizes = {{"X", "11x9"}, {"y", "13x9"}, {"Z", "17x9"}};
    for (const auto& [direction, size] : sizes) {
        const std::string direct = (folder.Path() / ("direct" + direction + ".png")).string();
        const std::string viaBitmap = (folder.Path() / ("bitmap" + direction + ".png")).string();
        EXPECT_EQ(Answer("local c = v:GetCrossSection('" + direction + "') answer = c:Direction() .. " +
                         "tostring(c:SaveToPNG('" + direct + "')) .. tostring(c:GetBitmap():SaveToPNG('" +
                         viaBitmap + "'))"),
                  direction + "truetrue");
        EXPECT_EQ(CommandOutput("identify -format '%wx%h' " + Quoted(direct)), size);
        EXPECT_EQ(CommandOutput("identify -format '%wx%h' " + Quoted(viaBitmap)), size);
        // A bitmap leaves out the alpha byte of a four-component section.
        EXPECT_EQ(CommandOutput("compare -alpha off -metric AE " + Quoted(direct) + " " + Quoted(viaBitmap) +
                                " null: 2>&1"),
                  "0");
    }
    // One request for each direction, though each section is saved twice: the bitmap causes no
    // second request. Each request was for colours.
    EXPECT_EQ(model.coloured, std::vector<bool>(3, true));
}

TEST_F(VisualizationScript, SavedVtkFilesReadBackWithTheirValues) {
    const std::string path = (folder.Path() / "section.vtk").string();
    EXPECT_EQ(Answer("answer = tostring(v:GetCrossSection('y'):SaveToVTK('" + path + "'))"), "true");
    // Value i belongs to point i // 3 and component i % 3. All 13 * 9 * 3 = 351 bytes are compared
    // with the pattern the section model wrote, modulo 256 as in an unsigned char.
    const std::string check = "import sys, vtk\n"
                              "r = vtk.vtkStructuredPointsReader(); r.SetFileName(sys.argv[1]); r.Update()\n"
                              "o = r.GetOutput(); s = o.GetPointData().GetScalars()\n"
                              "ok = all(int(s.GetComponent(i // 3, i % 3)) == (i * 37 + ord('y')) % 256 for "
                              "i in range(13 * 9 * 3))\n"
                              "print(o.GetDimensions(), s.GetNumberOfComponents(), ok)\n";
    WriteFile(folder.Path() / "check.py", check);
    EXPECT_EQ(
        CommandOutput(std::string(KD_PYTHON) + " " + Quoted(folder.Path() / "check.py") + " " + Quoted(path)),
        "(13, 9, 1) 3 True\n");
}

TEST_F(VisualizationScript, FailedWritesAreLoggedAndLeaveOldFilesAlone) {
    const std::string missing = (folder.Path() / "no" / "such.png").string();
    EXPECT_EQ(Answer("local c = v:GetCrossSection('x') answer = tostring(c:SaveToPNG('" + missing +
                     "')) .. " + "tostring(c:SaveToVTK('" + missing +
                     "')) .. tostring(c:GetBitmap():SaveToPNG('" + missing + "'))"),
              "falsefalsefalse");
    for (const char* text : {"Lua::CrossSection::SaveToPNG: failed to write file! (",
                             "Lua::CrossSection::SaveToVTK: failed to write file! (",
                             "Lua::Bitmap::SaveToPNG: failed to write file! ("})
        EXPECT_THAT(f.connector.Text(), HasSubstr(text + missing + ")"));
    // An empty picture cannot be saved; the file that was there stays.
    const auto kept = folder.Path() / "kept.png";
    WriteFile(kept, "old");
    EXPECT_EQ(Answer("answer = tostring(Bitmap():SaveToPNG('" + kept.string() + "'))"), "false");
    EXPECT_EQ(ReadFile(kept), "old");
    // The scan and the kept file are the two entries, so the failed writes have left no partial
    // file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

TEST_F(VisualizationScript, AnEmptySectionHasNoColours) {
    // Unlike a failed write, which gives false and lets the script go on, this raises an error and
    // ends the run.
    Answer("CrossSection():GetBitmap()", false);
    EXPECT_THAT(f.connector.Text(), HasSubstr("Lua::CrossSection::GetBitmap: invalid data format!"));
}

TEST_F(VisualizationScript, LengthsFollowTheUnitSystem) {
    // In metric units the text is 25 although two digits are asked for; in inches 25.4 mm become 1
    // and the text 1.00 has them.
    EXPECT_EQ(Answer("local n, t, u = v:UnitsScaleFrom_mm(25.4, 2) answer = n .. '|' .. t .. '|' .. u"),
              "25.4|25|mm");
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
    const std::string imperial =
        Answer("local n, t, u = v:UnitsScaleFrom_mm(25.4, 2) answer = n .. '|' .. t .. '|' .. u");
    // The unit system is shared by the whole process, so it goes back to metric before the result
    // is checked and before other tests run.
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
    EXPECT_EQ(imperial, "1|1.00|in");
}

TEST(VisualizationWithoutModel, EveryMethodGivesTheInvalidStateText) {
    EngineFixture f;
    LuaEngine::Variables outputs{{"answer", ""}};
    // A method that returns no value counts as nil in the comparison, so n reaches 5 when all five
    // do nothing. Calling new with the class itself as its argument is expected to fail, and pcall
    // hands back the text of that error.
    ASSERT_TRUE(f.Run("local v = Visualization() local n = 0 "
                      "for _, m in ipairs({'GetCurrentScan', 'Render', 'UpdateAll', 'GetScreenshot', "
                      "'DiscardCurrentScan'}) do if v[m](v) == nil then n = n + 1 end end "
                      "local ok, e = pcall(Visualization.new, Visualization) "
                      "answer = n .. ' ' .. tostring(ok) .. ' ' .. e .. ' ' .. tostring(v)",
                      outputs));
    EXPECT_THAT(outputs["answer"],
                ::testing::MatchesRegex(
                    "5 false .*bad argument #1 .*Visualization expected.* Visualization \\(0x[0-9a-f]+\\)"));
    // Each of the five calls prints the text once; creating the object and the failed new print
    // nothing.
    EXPECT_EQ(f.connector.printed, std::vector<std::string>(5, "Lua::Model: invalid object state!\n"));
}

} // namespace
