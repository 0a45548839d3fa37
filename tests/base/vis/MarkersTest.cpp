/*
 * Tests the geometry, colours and updating of the marker classes without looking at pixels. One
 * test dumps many markers as JSON and lets a Python script recompute them all in a single run; the
 * others check points, dashes and arrowheads against numbers worked out by hand. The helpers read
 * what an actor draws through DrawnPolyData, which updates the pipeline first. In a distance's
 * assembly, part 0 holds the coloured dashes and the arrowheads, and part 1 the black dashes.
 */
#include "base/vis/Markers.h"
#include "GeometryDump.h"
#include "VisTestSupport.h"

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkProp3DCollection.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::array<double, 3>>;

// vtkPoints stores floats by default; doubles keep the coordinates exactly as given, for the exact
// comparisons below and for the script.
vtkSmartPointer<vtkPoints> MakePoints(const Points& coordinates) {
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToDouble();
    for (const auto& p : coordinates)
        points->InsertNextPoint(p.data());
    return points;
}

// Starts as an array so that an empty set is written as [] and not as null.
Json::Value ToJson(const Points& coordinates) {
    Json::Value list(Json::arrayValue);
    for (const auto& p : coordinates)
        list.append(Triple(p.data()));
    return list;
}

// Gives null when the index is past the last part or the part is not an actor.
vtkActor* Part(vtkAssembly* assembly, int index) {
    return vtkActor::SafeDownCast(assembly->GetParts()->GetItemAsObject(index));
}

using MarkersTest = VisTest;

const Points TwoPositions = {{-1600, 100, 200}, {-1600, -50, 30.5}};
const Points OneDistance = {{-1600, 100, 15}, {-1600, 100, 215}};

// ReferenceCases stores a case under its name, and a second case of the same name would replace
// the first. The names built in the loops therefore carry the position or the number of points.
TEST_F(MarkersTest, GeometryMatchesPythonReference) {
    ReferenceCases cases;
    cases.Add("drill-hole glyph", "drillhole_glyph", {}, DumpPolyData(DrillholeMarkers::Glyph()));
    cases.Add("annotation glyph", "annotation_glyph", {}, DumpPolyData(AnnotationMarkers::Glyph()));

    for (const auto& [y, z] : {std::pair{0.0, 0.0}, {50.0, 80.0}, {-312.5, 17.25}}) {
        CalibrationMarker marker;
        // At 0, 0 the setter is left out, so this case checks where a new marker stands before
        // anyone places it.
        if (y != 0.0 || z != 0.0)
            marker.SetPosition(y, z);
        Json::Value params;
        params["y"] = y;
        params["z"] = z;
        cases.Add("calibration at " + std::to_string(y) + "," + std::to_string(z), "calibration", params,
                  DumpPolyData(DrawnPolyData(marker.GetActor())));
    }

    for (const Points& positions : {Points{}, TwoPositions}) {
        auto points = MakePoints(positions);
        DrillholeMarkers drillholes(points);
        AnnotationMarkers annotations(points);
        Json::Value params;
        params["positions"] = ToJson(positions);
        const std::string count = std::to_string(positions.size());
        // A single actor is wrapped in an array to give the same shape as DumpAssembly, a list of
        // parts.
        cases.Add("drill holes at " + count, "drillhole", params, Array({DumpActor(drillholes.GetActor())}));
        cases.Add("annotations at " + count, "annotation", params,
                  Array({DumpActor(annotations.GetActor())}));
    }

    // Points are taken in pairs, first with second and third with fourth. The odd and empty sets
    // check what is drawn when a pair is incomplete or there is none.
    const struct {
        const char* name;
        Points points;
    } distances[] = {
        {"one distance along z", OneDistance},
        {"a slanted distance", {{-1600, -20.5, 300}, {-1600, 180, 90.25}}},
        {"an unpaired last point", {{-1600, 0, 0}, {-1600, 33, 0}, {-1600, 300, 50}}},
        {"two distances", {{-1600, 0, 0}, {-1600, 0, 10}, {-1600, 40, 400}, {-1600, 40, 0}}},
        {"no points", {}},
    };
    for (const auto& d : distances) {
        auto points = MakePoints(d.points);
        DistanceMarkers marker(points);
        marker.SetColor(10, 200, 30);
        marker.Update();
        Json::Value params;
        params["points"] = ToJson(d.points);
        // The script gets the colour as the 0 to 255 values passed to SetColor, while the dump
        // holds the actor's own 0 to 1 values.
        params["color"] = Array({10, 200, 30});
        cases.Add(d.name, "distance", params, DumpAssembly(marker.GetAssembly()));
    }
    EXPECT_TRUE(cases.Check());
}

// The arms reach 20 from the centre at y 50, z 80, so they end at y 30 and 70 and at z 60 and 100.
// Point 11 lies on the circle of radius 12, straight along z at 92.
TEST_F(MarkersTest, CalibrationMarkerFollowsItsPosition) {
    CalibrationMarker marker;
    marker.SetPosition(50, 80);
    vtkPolyData* drawn = DrawnPolyData(marker.GetActor());
    auto point = [&](vtkIdType i) {
        std::array<double, 3> p;
        drawn->GetPoint(i, p.data());
        return p;
    };
    EXPECT_EQ(point(0), (std::array<double, 3>{-1600, 30, 80}));
    EXPECT_EQ(point(1), (std::array<double, 3>{-1600, 70, 80}));
    EXPECT_EQ(point(2), (std::array<double, 3>{-1600, 50, 60}));
    EXPECT_EQ(point(3), (std::array<double, 3>{-1600, 50, 100}));
    EXPECT_NEAR(point(11)[1], 50, 1e-12);
    EXPECT_NEAR(point(11)[2], 92, 1e-12);
    EXPECT_EQ(drawn->GetNumberOfLines(), 18);
    double rgb[3];
    marker.GetColor(rgb);
    EXPECT_EQ((std::array<double, 3>{rgb[0], rgb[1], rgb[2]}), (std::array<double, 3>{1, 0, 0}));
}

// Along the line's z, the dashes of both actors in order: (start, end, actor).
std::vector<std::array<double, 3>> DashesAlongZ(vtkAssembly* assembly) {
    // The smaller z goes first whichever way a dash was drawn, so sorting puts the dashes of both
    // actors in order along the line. The part number goes along as a double to fit the array.
    std::vector<std::array<double, 3>> dashes;
    for (int part = 0; part < 2; ++part) {
        vtkPolyData* drawn = DrawnPolyData(Part(assembly, part));
        vtkCellArray* lines = drawn->GetLines();
        vtkNew<vtkIdList> ids;
        for (lines->InitTraversal(); lines->GetNextCell(ids);) {
            // GetPoint returns a buffer that the next call may overwrite, so each z is copied out
            // before the other point is read.
            const double a = drawn->GetPoint(ids->GetId(0))[2], b = drawn->GetPoint(ids->GetId(1))[2];
            dashes.push_back({std::min(a, b), std::max(a, b), double(part)});
        }
    }
    std::sort(dashes.begin(), dashes.end());
    return dashes;
}

// Sorted by z, the dashes must start at 15, end at 215, and each must begin where the one before
// ended. Even places belong to part 0 and odd ones to part 1, so the line starts with the coloured
// actor.
TEST_F(MarkersTest, DistanceIsCoveredOnceByAlternatingDashesBetweenArrowheads) {
    auto points = MakePoints(OneDistance);
    DistanceMarkers marker(points);
    marker.Update();

    const auto dashes = DashesAlongZ(marker.GetAssembly());
    // front and back need at least one dash, so an empty list ends the test here.
    ASSERT_FALSE(dashes.empty());
    EXPECT_EQ(dashes.front()[0], 15);
    EXPECT_EQ(dashes.back()[1], 215);
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        EXPECT_EQ(dashes[i][2], double(i % 2)) << "dash " << i << " has the wrong colour";
        if (i > 0) {
            EXPECT_NEAR(dashes[i][0], dashes[i - 1][1], 1e-12) << "gap or overlap before dash " << i;
        }
    }

    // Tip on the end point, base 15 towards the other end, 1 mm in front.
    vtkPolyData* first = DrawnPolyData(Part(marker.GetAssembly(), 0));
    // Corners are gathered in cell order and compared as one list, so the order of the arrowheads
    // and of their corners counts too: tip, then the two base corners 10 to either side.
    std::vector<std::array<double, 3>> corners;
    vtkCellArray* polys = first->GetPolys();
    vtkNew<vtkIdList> ids;
    for (polys->InitTraversal(); polys->GetNextCell(ids);)
        for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i) {
            std::array<double, 3> p;
            first->GetPoint(ids->GetId(i), p.data());
            corners.push_back(p);
        }
    const std::vector<std::array<double, 3>> expected = {{-1601, 100, 15}, {-1601, 90, 30},
                                                         {-1601, 110, 30}, {-1601, 100, 215},
                                                         {-1601, 90, 200}, {-1601, 110, 200}};
    EXPECT_EQ(corners, expected);
}

// Update runs twice to show that it replaces the geometry and does not add to it. The pair 200
// long gives 25 coloured dashes and 2 arrowheads in part 0, 25 black dashes in part 1, and the
// same counts must hold after the second call.
TEST_F(MarkersTest, UpdateKeepsVisibilityAndColour) {
    const struct {
        const char* behaviour;
        Points points;
        vtkIdType colouredCells, blackCells;
    } cases[] = {
        {"empty set: two actors with nothing to draw", {}, 0, 0},
        {"an unpaired point: its arrowhead only", {{-1600, 0, 0}}, 1, 0},
        {"one pair", OneDistance, 25 + 2, 25},
    };
    for (const auto& c : cases) {
        auto points = MakePoints(c.points);
        DistanceMarkers marker(points);
        marker.SetColor(0, 128, 255);
        marker.GetAssembly()->VisibilityOff();
        marker.Update();
        marker.Update();
        vtkAssembly* assembly = marker.GetAssembly();
        ASSERT_EQ(assembly->GetParts()->GetNumberOfItems(), 2) << c.behaviour;
        EXPECT_FALSE(assembly->GetVisibility()) << c.behaviour;
        // Starts outside the colour range, so a GetColor that wrote nothing would fail the
        // comparison.
        double rgb[3] = {-1, -1, -1};
        marker.GetColor(rgb);
        EXPECT_EQ((std::array<double, 3>{rgb[0], rgb[1], rgb[2]}), (std::array<double, 3>{0, 128 / 255.0, 1}))
            << c.behaviour;
        EXPECT_EQ(DrawnPolyData(Part(assembly, 0))->GetNumberOfCells(), c.colouredCells) << c.behaviour;
        EXPECT_EQ(DrawnPolyData(Part(assembly, 1))->GetNumberOfCells(), c.blackCells) << c.behaviour;
    }
}

// The 2D view keeps drawing the same two actors: a change of the visible
// depth moves every distance's lower end and redraws only the geometry.
TEST_F(MarkersTest, UpdateKeepsItsActorsAndRedrawsWhereThePointsMoved) {
    auto points = MakePoints(OneDistance);
    DistanceMarkers marker(points);
    marker.Update();
    vtkAssembly* assembly = marker.GetAssembly();
    // Kept as plain pointers to compare identity after the update: the assembly must still hold
    // these very actors.
    vtkActor* const coloured = Part(assembly, 0);
    vtkActor* const black = Part(assembly, 1);

    points->SetPoint(1, -1600, 100, 415);
    // SetPoint does not mark the points as changed, so Modified has to be called before anything
    // downstream can notice the move.
    points->Modified();
    marker.Update();

    ASSERT_EQ(assembly->GetParts()->GetNumberOfItems(), 2);
    EXPECT_EQ(Part(assembly, 0), coloured);
    EXPECT_EQ(Part(assembly, 1), black);
    const auto dashes = DashesAlongZ(assembly);
    ASSERT_FALSE(dashes.empty());
    EXPECT_EQ(dashes.front()[0], 15);
    EXPECT_EQ(dashes.back()[1], 415);
    vtkPolyData* drawn = DrawnPolyData(coloured);
    ASSERT_EQ(drawn->GetNumberOfPolys(), 2);
    // The last three points are the corners of the second arrowhead, tip first, so the tip is the
    // third from the end.
    const vtkIdType lowerTip = drawn->GetNumberOfPoints() - 3;
    EXPECT_EQ((std::array<double, 3>{drawn->GetPoint(lowerTip)[0], drawn->GetPoint(lowerTip)[1],
                                     drawn->GetPoint(lowerTip)[2]}),
              (std::array<double, 3>{-1601, 100, 415}));
}

// The marker itself gets no call after the points change: marking them modified is enough, and the
// pipeline update in DrawnPolyData picks them up. One position adds one glyph of 40 points and 38
// lines.
TEST_F(MarkersTest, GlyphsFollowTheModelsPoints) {
    auto points = MakePoints({});
    DrillholeMarkers marker(points);
    EXPECT_EQ(DrawnPolyData(marker.GetActor())->GetNumberOfPoints(), 0);
    points->InsertNextPoint(-1600, 10, 20);
    points->Modified();
    EXPECT_EQ(DrawnPolyData(marker.GetActor())->GetNumberOfPoints(), 40);
    EXPECT_EQ(DrawnPolyData(marker.GetActor())->GetNumberOfLines(), 38);
}

} // namespace
