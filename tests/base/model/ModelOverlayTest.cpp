/*
 * Overlay layers are read from JSON text, combined into a depth shift, and written back as text.
 * The first cases use the layer list alone; the later ones go through the model, which adds
 * notifications, setters for the first layer, and the effect of the shift on the volume origins.
 * Thickness is given in metres in the text and held in millimetres in the layers. A text that is
 * refused leaves the previous layers in place. Python serves as an independent check of both the
 * arithmetic and the written JSON.
 */
#include "tests/base/model/ModelTestSupport.h"
#include "tests/base/model/PythonCheck.h"

#include "base/model/OverlayList.h"
#include "common/JsonText.h"
#include "tests/support/Capture.h"
#include "tests/support/DeepJson.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// The comment inside the text is deliberate: the reader has to accept it. The second layer is
// disabled, so the pair covers both states of that member.
const char* const TwoLayers = R"([
    // screed over tiles
    {"Name": "Screed", "Thickness": 0.05, "Permittivity": 4, "Enabled": true},
    {"Name": "Tiles", "Thickness": 0.01, "Permittivity": 6, "Enabled": false}
])";

class OverlayModel : public ::testing::Test {
protected:
    // Every case starts with the same two layers, so a refused text can be recognised by their
    // survival.
    void SetUp() override { ASSERT_TRUE(model.SetOverlays(TwoLayers)); }
    ModelTest::CountingModel model;
};
} // namespace

TEST(OverlayList, ReadsMembersAsTheLayersTake) {
    // Expected thicknesses are in millimetres: 0.05 becomes 50, and true counts as 1 metre and
    // becomes 1000. An "Enabled" of 0 is not taken as false; the default of true stays.
    const struct {
        const char* behaviour;
        const char* text;
        OverlayLayer expected;
    } cases[] = {
        {"metres become millimetres",
         R"([{"Name":"a","Thickness":0.05,"Permittivity":4,"Enabled":false}])",
         {"a", 50.0, 4.0, false}},
        {"absent members take their defaults", "[{}]", {"", 0.0, 0.0, true}},
        {"a number is not a boolean", R"([{"Enabled":0}])", {"", 0.0, 0.0, true}},
        {"booleans count as numbers and names",
         R"([{"Name":true,"Thickness":true,"Permittivity":false}])",
         {"true", 1000.0, 0.0, true}},
    };
    for (const auto& c : cases) {
        OverlayList list;
        ASSERT_TRUE(list.FromJson(c.text)) << c.behaviour;
        ASSERT_EQ(list.layers.size(), 1u) << c.behaviour;
        const OverlayLayer& layer = list.layers.front();
        EXPECT_EQ(layer.name, c.expected.name) << c.behaviour;
        EXPECT_DOUBLE_EQ(layer.thickness, c.expected.thickness) << c.behaviour;
        EXPECT_DOUBLE_EQ(layer.permittivity, c.expected.permittivity) << c.behaviour;
        EXPECT_EQ(layer.enabled, c.expected.enabled) << c.behaviour;
    }
}

TEST(OverlayList, RefusedTextsKeepTheLayersAndLogOnlyMemberFaults) {
    // A text with the wrong root, broken syntax or too much nesting is refused silently, while a
    // fault in a layer or its members leaves one record. The thickness 1e308 is a finite number in
    // the text and overflows only when converted to millimetres.
    const struct {
        const char* behaviour;
        std::string text;
        bool logged;
    } cases[] = {
        {"an object root", "{}", false},
        {"text that does not parse", "[{", false},
        {"a thickness as text", R"([{"Thickness":"50"}])", true},
        {"a name as number", R"([{"Name":12}])", true},
        {"a permittivity as array", R"([{"Permittivity":[4]}])", true},
        {"a negative permittivity", R"([{"Permittivity":-4}])", true},
        {"a thickness overflowing to infinity", R"([{"Thickness":1e308}])", true},
        {"a layer that is no object", "[3]", true},
        {"arrays nested 1001 deep", KdTest::NestedArrays(1001), false},
        {"arrays nested 10000 deep", KdTest::NestedArrays(10000), false},
    };
    for (const auto& c : cases) {
        // A new writer per round makes the record count below that of this text alone.
        auto writer = std::make_shared<KdTest::RecordingWriter>();
        Log::RegisterLevels();
        Log::SetWriter(writer, false);
        OverlayList list;
        // Gives the list something to lose: the refused text must not replace or clear this layer.
        ASSERT_TRUE(list.FromJson(R"([{"Name":"kept","Thickness":0.02}])"));
        EXPECT_FALSE(list.FromJson(c.text)) << c.behaviour;
        ASSERT_EQ(list.layers.size(), 1u) << c.behaviour;
        EXPECT_EQ(list.layers.front().name, "kept") << c.behaviour;
        EXPECT_EQ(writer->records.size(), c.logged ? 1u : 0u) << c.behaviour;
        Log::SetWriter(nullptr, false);
    }
}

TEST(OverlayList, DepthShiftAgreesWithNumPy) {
    OverlayList list;
    ASSERT_TRUE(list.FromJson(R"([{"Thickness":0.05,"Permittivity":4}])"));
    // For one layer of 50 mm and permittivity 4 in a medium of 9, the shift is 50 * sqrt(4 / 9) =
    // 33.333 mm.
    const double shift = list.DepthShift(9.0);
    KdTest::TempFolder folder;
    const std::string script = "import sys, numpy as np; print(repr(float(50.0 * np.sqrt(4.0 / 9.0))))";
    // The script does not read the file; an empty one just fills the argument. repr prints enough
    // digits for stod to get back the same double.
    const double expected = std::stod(ModelTest::RunPython(script, folder.Write("none", "")));
    EXPECT_DOUBLE_EQ(shift, expected);
    EXPECT_NEAR(shift, 33.333, 5e-4);
    // A disabled layer adds nothing, so the result is exactly zero and needs no tolerance.
    list.layers.front().enabled = false;
    EXPECT_EQ(list.DepthShift(9.0), 0.0);
}

TEST_F(OverlayModel, RootsOfTheListText) {
    // An empty array and null are both accepted and empty the list. An object root or a faulty
    // layer is refused and leaves the two layers.
    const struct {
        const char* text;
        bool result;
        std::size_t layers;
    } cases[] = {{"[]", true, 0}, {"null", true, 0}, {"{}", false, 2}, {R"([{"Thickness":"50"}])", false, 2}};
    for (const auto& c : cases) {
        // Loaded again each round, because the accepted texts have emptied the list.
        ASSERT_TRUE(model.SetOverlays(TwoLayers));
        EXPECT_EQ(model.SetOverlays(c.text), c.result) << c.text;
        EXPECT_EQ(model.GetOverlays() == ToStyledJson(Json::Value(Json::arrayValue)), c.layers == 0)
            << c.text;
        if (c.layers == 0) {
            EXPECT_EQ(model.GetOverlayDepthShift(), 0.0) << c.text;
        }
    }
}

TEST_F(OverlayModel, EveryApplyNotifiesOverlaysThenSceneData) {
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    // Even a refused text sends both notifications, so a view cannot read them as proof that the
    // layers changed.
    EXPECT_FALSE(model.SetOverlays("{}"));
    EXPECT_EQ(view.changes, (std::vector<int>{ModelBase::Overlays, ModelBase::SceneData}));
    model.RemoveView(&view);
}

TEST_F(OverlayModel, TextReadByPythonMatchesTheLayers) {
    KdTest::TempFolder folder;
    // Python's json module does not accept comments, so this also shows that the comment in the
    // input is not written back.
    const std::string file = folder.Write("overlays.json", model.GetOverlays());
    const std::string script =
        "import json, sys\n"
        "got = json.load(open(sys.argv[1]))\n"
        "want = [{\"Name\": \"Screed\", \"Thickness\": 0.05, \"Permittivity\": 4.0, \"Enabled\": True},\n"
        "        {\"Name\": \"Tiles\", \"Thickness\": 0.01, \"Permittivity\": 6.0, \"Enabled\": False}]\n"
        "print(\"same\" if got == want else \"differs: %r\" % got)";
    EXPECT_EQ(ModelTest::RunPython(script, file), "same\n");
    // Thickness goes back in the metres it came in, not as 0.05000000000000000277.
    EXPECT_NE(model.GetOverlays().find("\"Thickness\" : 0.05\n"), std::string::npos) << model.GetOverlays();
}

TEST_F(OverlayModel, FirstLayerSetters) {
    // The thickness of 0.02 m is held as 20 mm, the unit the setters below work in.
    ASSERT_TRUE(model.SetOverlays(R"([{"Permittivity":3.0,"Thickness":0.02}])"));
    // A difference of 0.005 is within the tolerance and leaves the value alone, while 0.02 is
    // beyond it and is taken.
    EXPECT_FALSE(model.SetOverlayPermittivity(3.005f));
    EXPECT_FLOAT_EQ(model.GetOverlayPermittivity(), 3.0f);
    EXPECT_TRUE(model.SetOverlayPermittivity(3.02f));
    EXPECT_FLOAT_EQ(model.GetOverlayPermittivity(), 3.02f);
    EXPECT_FALSE(model.SetOverlayThickness(20.005f));
    EXPECT_TRUE(model.SetOverlayThickness(25.0f));
    EXPECT_FLOAT_EQ(model.GetOverlayThickness(), 25.0f);
    // Values that would make the depth shift NaN are not taken.
    EXPECT_FALSE(model.SetOverlayPermittivity(-4.0f));
    EXPECT_FALSE(model.SetOverlayThickness(NAN));
    EXPECT_TRUE(std::isfinite(model.GetOverlayDepthShift()));
}

TEST(OverlayModelEmpty, SingleLayerOperationsOnAnEmptyList) {
    ModelTest::CountingModel model;
    // With no layer the getters answer with neutral values: permittivity 1, thickness 0 and not
    // enabled.
    EXPECT_FLOAT_EQ(model.GetOverlayPermittivity(), 1.0f);
    EXPECT_FALSE(model.IsOverlayEnabled());
    EXPECT_EQ(model.GetOverlayThickness(), 0.0f);
    // Setting a thickness creates the missing layer, enabled and with permittivity 1.
    EXPECT_TRUE(model.SetOverlayThickness(40.0f));
    EXPECT_TRUE(model.IsOverlayEnabled());
    EXPECT_FLOAT_EQ(model.GetOverlayPermittivity(), 1.0f);
    EXPECT_FLOAT_EQ(model.GetOverlayThickness(), 40.0f);
}

TEST(OverlayModelEmpty, ShiftMovesTheVolumesAndWaitsForTheNextApply) {
    ModelTest::CountingModel model;
    const double before = model.GetTotalDepthOffset();
    ASSERT_TRUE(model.SetOverlays(R"([{"Thickness":0.05,"Permittivity":4}])"));
    // Uses the model's current permittivity, so the expectation does not depend on its default.
    const double shift = 50.0 * std::sqrt(4.0 / double(model.GetPermittivity()));
    EXPECT_DOUBLE_EQ(model.GetOverlayDepthShift(), shift);
    EXPECT_DOUBLE_EQ(model.GetTotalDepthOffset(), before + shift);
    Vec3 cornerX, cornerY;
    model.GetOrigins(cornerX, cornerY);
    // The shift is added to the depth offset, and the corners lie at minus the sum, so a thicker
    // overlay moves both volumes further along the negative axis.
    EXPECT_NEAR(cornerX[0], -(before + shift), 1e-9);
    EXPECT_NEAR(cornerY[0], -(before + shift), 1e-9);
    // This changes the permittivity without applying the overlays, so the shift keeps the value
    // computed with the old one.
    model.SetPermittivityField(9.0f);
    EXPECT_DOUBLE_EQ(model.GetOverlayDepthShift(), shift);
    // The layer is already enabled, yet the call applies the list again. The shift is now 50 *
    // sqrt(4 / 9), or 50 * 2 / 3.
    model.SetOverlayEnabled(true);
    EXPECT_DOUBLE_EQ(model.GetOverlayDepthShift(), 50.0 * 2.0 / 3.0);
}
