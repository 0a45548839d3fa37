#include "base/scan/MarkerList.h"
#include "base/scan/AnnotationItem.h"
#include "base/scan/DistanceItem.h"
#include "base/scan/DrillHole.h"
#include "common/JsonText.h"
#include "tests/base/scan/ParseJson.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
const double NaN = std::nan("");

MarkerList<DrillHole> ColouredHoles() {
    MarkerList<DrillHole> list;
    list.color = "#ff0000";
    list.items = {DrillHole(99, 99)};
    return list;
}

std::vector<double> Values(const MarkerList<DistanceItem>& list) {
    std::vector<double> values;
    for (const DistanceItem& item : list.items)
        values.push_back(item.GetValue());
    return values;
}
} // namespace

TEST(MarkerList, WritingLeavesOutItemsWithoutPosition) {
    MarkerList<DrillHole> holes;
    holes.color = "blue";
    holes.items = {DrillHole(1, 2), DrillHole(3, NaN), DrillHole(5, 6)};
    holes.items[2].SetDiameter(12.5);
    holes.items[2].SetAnnotation("pipe");
    const Json::Value json = holes.ToJson();
    EXPECT_EQ(json["Color"].asString(), "blue");
    ASSERT_EQ(json["Values"].size(), 2u);
    EXPECT_EQ(json["Values"][0]["X"].asDouble(), 1.0);
    EXPECT_EQ(json["Values"][1]["X"].asDouble(), 5.0) << "first, then third";
    EXPECT_EQ(json["Values"][1]["Diameter"].asDouble(), 12.5);
    EXPECT_EQ(json["Values"][1]["Annotation"].asString(), "pipe");
    EXPECT_EQ(json["Values"][0].getMemberNames(),
              (Json::Value::Members{"Annotation", "Depth", "Diameter", "SafetyMarginDepth",
                                    "SafetyMarginDiameter", "X", "Y"}));
    EXPECT_EQ(json["Values"][0]["X"].type(), Json::realValue) << "numbers are reals";

    MarkerList<AnnotationItem> notes;
    notes.items = {AnnotationItem(1, 2, NaN), AnnotationItem(1, 2, 3)};
    ASSERT_EQ(notes.ToJson()["Values"].size(), 1u) << "an annotation without Z is left out";
    EXPECT_EQ(notes.ToJson()["Values"][0].getMemberNames(),
              (Json::Value::Members{"Annotation", "Category", "Date", "User", "X", "Y", "Z"}));

    MarkerList<DistanceItem> distances;
    distances.items = {DistanceItem(-3), DistanceItem(NaN)};
    EXPECT_EQ(distances.ToJson()["Values"], ParseJson("[-3.0]"));
    EXPECT_TRUE(DistanceItem(NaN).ToJson().isNull());
    EXPECT_TRUE(DrillHole(NaN, 1).ToJson().isNull());
}

TEST(MarkerList, DrillHolesFromJson) {
    struct Case {
        const char* behaviour;
        const char* json;
        const char* color;
        std::deque<DrillHole> holes;
    } cases[] = {
        {"null elements are dropped and the colour stays",
         R"({"Values": [null, {"X": 1, "Y": 2}]})",
         "#ff0000",
         {DrillHole(1, 2)}},
        {"a colour that is no text is ignored", R"({"Color": 5, "Values": []})", "#ff0000", {}},
        {"a text colour is taken",
         R"({"Color": "green", "Values": [{"X": true, "Y": false}]})",
         "green",
         {DrillHole(1, 0)}},
        {"a text coordinate leaves the hole without position",
         R"({"Values": [{"X": "1", "Y": 2}]})",
         "#ff0000",
         {}},
        {"the old array form without colour",
         R"([{"X": 1, "Y": 2}, {"X": 3}])",
         "#ff0000",
         {DrillHole(1, 2)}},
        {"null empties the list", "null", "#ff0000", {}},
        {"a number empties the list", "7", "#ff0000", {}},
        {"elements that are no objects are dropped", R"({"Values": [4, "x", [1, 2]]})", "#ff0000", {}},
        {"Values that is no array adds nothing", R"({"Color": "c", "Values": {"X": 1, "Y": 2}})", "c", {}},
    };
    for (const auto& c : cases) {
        MarkerList<DrillHole> list = ColouredHoles();
        list.FromJson(ParseJson(c.json));
        EXPECT_EQ(list.color, c.color) << c.behaviour;
        EXPECT_EQ(list.items, c.holes) << c.behaviour;
    }
}

TEST(MarkerList, DrillHoleMembersReadFromJson) {
    const DrillHole hole = DrillHole::FromJson(ParseJson(
        R"({"X": 1.5, "Y": -2, "Diameter": 12, "Depth": true, "SafetyMarginDiameter": 0.5, "Annotation": false})"));
    double x = 0, y = 0;
    hole.GetPosition(x, y);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.0);
    EXPECT_EQ(hole.GetDiameter(), 12.0);
    EXPECT_EQ(hole.GetDepth(), 1.0);
    EXPECT_EQ(hole.GetSafetyMarginDiameter(), 0.5);
    EXPECT_EQ(hole.GetSafetyMarginDepth(), 0.0) << "missing size";
    EXPECT_EQ(hole.GetAnnotation(), "false");

    const DrillHole unset = DrillHole::FromJson(Json::Value());
    EXPECT_FALSE(unset.HasPosition());
    EXPECT_EQ(unset.GetDiameter(), 0.0);
    EXPECT_EQ(unset.GetAnnotation(), "");
}

TEST(MarkerList, TextWhereASizeIsExpectedFailsTheRead) {
    MarkerList<DrillHole> list = ColouredHoles();
    EXPECT_THROW(list.FromJson(ParseJson(R"({"Values": [{"X": 1, "Y": 2, "Diameter": "big"}]})")),
                 std::exception);
}

TEST(MarkerList, DistancesAndAnnotationsFromJson) {
    MarkerList<DistanceItem> distances;
    distances.FromJson(ParseJson(R"([10.5, null, "a", -3, true])"));
    EXPECT_EQ(Values(distances), (std::vector<double>{10.5, -3, 1}));

    MarkerList<AnnotationItem> notes;
    notes.FromJson(
        ParseJson(R"({"Color": "n", "Values": [{"X": 1, "Y": 2}, {"X": 1, "Y": 2, "Z": 3, "User": "u",
                              "Category": "c", "Date": "2024-01-02", "Annotation": "a"}]})"));
    ASSERT_EQ(notes.items.size(), 1u) << "the annotation without Z is dropped";
    AnnotationItem expected(1, 2, 3);
    expected.SetUser("u");
    expected.SetCategory("c");
    expected.SetDate("2024-01-02");
    expected.SetAnnotation("a");
    EXPECT_EQ(notes.items[0], expected);
}

TEST(MarkerList, ListsTravelThroughText) {
    MarkerList<AnnotationItem> notes;
    notes.color = "#00ff00";
    notes.items = {AnnotationItem(0.1, 0.2, 0.30000000000000004), AnnotationItem(-1e-3, 1e5, 7)};
    notes.items[0].SetAnnotation("crack \"wide\" µ");
    MarkerList<AnnotationItem> back;
    back.FromJson(ParseJson(ToStyledJson(notes.ToJson())));
    EXPECT_EQ(back.color, notes.color);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0].GetAnnotation(), "crack \"wide\" µ");
    double x, y, z;
    back.items[1].GetPosition(x, y, z);
    EXPECT_EQ(x, -1e-3);
    EXPECT_EQ(y, 1e5);
}
