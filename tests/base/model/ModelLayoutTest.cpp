/*
 * Checks where the model places its sections, lines, overlay band and rulers in the 2D and 3D
 * scenes. Layout2D computes positions from plain numbers, ScaleSet builds the rulers from a set of
 * marks, and the model applies both when a scan is opened or when cursor, depth, overlays or units
 * change. Rulers are compared by the address of their assembly: a new address means the ruler was
 * rebuilt, the same one that it was kept and at most moved. Old assemblies are held by smart
 * pointers during such a comparison.
 */
#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/ModelTestSupport.h"
#include "tests/base/model/SettingsScans.h"

#include "base/model/ScaleSet.h"
#include "base/model/ScanObjects.h"
#include "base/vis/SceneObjects.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkImageActor.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <json/json.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
using Point = Layout2D::Point;
// The scene keeps its points in single precision.
constexpr double PointTolerance = 1e-4; // mm

void ExpectNear(const std::array<Point, 2>& got, const std::array<Point, 2>& want) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(got[i][j], want[i][j], PointTolerance) << i << " " << j;
}

// The line's end points as (horizontal, vertical).
std::array<Point, 2> Ends(vtkActor* line) {
    // The points are read from the mapper's input, so the line must already have been placed. The
    // 2D scene lies in the y-z plane: y is the horizontal value, z the vertical one, and x is left
    // out.
    auto* data = vtkPolyData::SafeDownCast(line->GetMapper()->GetInput());
    double p[3], q[3];
    data->GetPoint(0, p);
    data->GetPoint(1, q);
    return {Point{p[1], p[2]}, Point{q[1], q[2]}};
}

// Exposes the model's 2D objects to the checks.
class LayoutModel : public ModelTest::CountingModel {
public:
    vtkActor* CursorLineX() const {
        return decorations_->GetLine(SceneDecorations::Line::CursorX).GetActor();
    }
    vtkActor* SurfaceLineY() const {
        return decorations_->GetLine(SceneDecorations::Line::SurfaceY).GetActor();
    }
    vtkActor* SlabLowerX() const {
        return decorations_->GetLine(SceneDecorations::Line::SlabLowerX).GetActor();
    }
    vtkPolyData* OverlayBand() const {
        return vtkPolyData::SafeDownCast(
            decorations_->GetMark(SceneDecorations::Mark::OverlayBand).GetActor()->GetMapper()->GetInput());
    }
    // Sets the thickness for both chains in the processing alone. The slab lines follow with the
    // next call that places them, such as a cursor move.
    void SetSumUpThicknessField(double mm) { processing_.SetSumUpThickness(BothChains(), mm); }
};

class Layout : public ::testing::Test {
protected:
    void Open(const char* options) { model.OpenScan(ModelTest::GeneratedScans::Get(options), true); }
    LayoutModel model;
};
} // namespace

TEST(Layout2D, ImageScanQuantities) {
    Layout2D::Inputs in;
    in.scanSize = {400.0, 600.0, 300.0};
    in.sampleDistance = 5.0;
    in.scanOffsetX = 120.0;
    in.totalDepthOffset = 30.854;
    // The expected numbers add up as follows: a = -120 + 5 / 2 = -117.5, k = -117.5 + 600 + 10 +
    // 30.854 = 523.354, and the line runs from -120 to -120 + 300 = 180.
    const Layout2D l = Layout2D::Compute(in);
    EXPECT_EQ(l.g, 10.0);
    EXPECT_DOUBLE_EQ(l.a, -117.5);
    EXPECT_NEAR(l.k, 523.354, 1e-9);
    EXPECT_NEAR(l.sectionLineY[0][0], 523.354, 1e-9);
    EXPECT_EQ(l.sectionLineY[0][1], -120.0);
    EXPECT_NEAR(l.sectionLineY[1][0], 523.354, 1e-9);
    EXPECT_EQ(l.sectionLineY[1][1], 180.0);
    // The gap is the integer part of the stage shift + 10.
    in.stageShiftX = 7.9;
    // 7.9 is cut to 7, not rounded to 8, which gives 7 + 10 = 17.
    EXPECT_EQ(Layout2D::Compute(in).g, 17.0);
}

TEST(ScaleSetRules, TicksAndLabelSizeFollowTheBScans) {
    // 24 and 25 lie on either side of a step: 4 ticks still go with labels of size 20, while 5
    // ticks bring size 30. Zero B-scans must give zero ticks and the small labels. The label size
    // depends on the ticks, not directly on the B-scans.
    const struct { int bScans, ticks, labelSize; } cases[] = {{24, 4, 20}, {25, 5, 30}, {0, 0, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleSet::TopViewTicks(c.bScans), c.ticks) << c.bScans;
        EXPECT_EQ(ScaleSet::DepthLabelSize(ScaleSet::TopViewTicks(c.bScans)), c.labelSize) << c.bScans;
    }
}

// The rulers a rebuild renews are those whose marks changed; every ruler then
// has the geometry of a set built for the new marks alone.
TEST(ScaleSetRules, ARebuildRenewsTheRulersWhoseMarksChangedAndOnlyThose) {
    using Marks = ScaleSet::Marks;
    // The marks are, in order, the unit system, the visible depth, the length and the number of
    // top view ticks. The set is first built with these values, and each case then rebuilds it
    // with its own.
    const Marks scan{false, 320.0, 1314.86, 8};
    // Each value is the bit of one ruler, and the bit's position must match the ruler's index in
    // the array returned by the rulers lambda below. The case "length" has 2 + 4 = 6, so the
    // rulers at index 1 and 2 must be new and the other four kept.
    enum : unsigned {
        QuickDepth = 1,
        QuickLength = 2,
        TopView = 4,
        Horizontal = 8,
        Vertical = 16,
        Depth = 32
    };
    // The ticks affect the top view ruler directly and the horizontal depth ruler through the
    // label size. Going from 8 to 6 ticks keeps that size and renews just the top view; going to 0
    // changes it and renews Horizontal as well. A change of units renews all six, hence 63.
    const struct {
        const char* change;
        Marks marks;
        unsigned renewed;
    } cases[] = {
        {"none", scan, 0},
        {"the scene without a scan", {false, 320.0, -119.2, 0}, QuickLength | TopView | Horizontal},
        {"ticks of the same label size", {false, 320.0, 1314.86, 6}, TopView},
        {"length", {false, 320.0, 900.0, 8}, QuickLength | TopView},
        {"depth", {false, 500.0, 1314.86, 8}, QuickDepth | Horizontal | Vertical | Depth},
        {"units", {true, 320.0, 1314.86, 8}, 63},
    };
    const auto rulers = [](const ScaleSet& set) {
        return std::array<const Scale*, 6>{
            &set.quickScanDepth,           &set.quickScanLength,        &set.topView,
            &set.imageScanDepthHorizontal, &set.imageScanDepthVertical, &set.depth};
    };
    // Each case starts with a set of its own, so no case depends on the rulers another one left
    // behind.
    for (const auto& c : cases) {
        ScaleSet set;
        set.Rebuild(scan);
        // Held, so that no new ruler can take an old one's address.
        std::vector<vtkSmartPointer<vtkAssembly>> before;
        for (const Scale* ruler : rulers(set))
            before.push_back(ruler->GetAssembly());
        set.Rebuild(c.marks);
        ScaleSet fresh;
        fresh.Rebuild(c.marks);
        for (std::size_t i = 0; i < 6; ++i) {
            // The left side tells whether the ruler was replaced, the right side whether its bit
            // is set. Both a missing and a needless rebuild fail here.
            EXPECT_EQ(rulers(set)[i]->GetAssembly() != before[i], ((c.renewed >> i) & 1u) != 0)
                << c.change << ", ruler " << i;
            // Bounds are compared for kept rulers too: one that was wrongly kept would still show
            // the old marks and differ from the fresh set.
            double got[6], want[6];
            rulers(set)[i]->GetAssembly()->GetBounds(got);
            rulers(fresh)[i]->GetAssembly()->GetBounds(want);
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(got[k], want[k], PointTolerance)
                    << c.change << ", ruler " << i << ", bound " << k;
        }
    }
}

TEST_F(Layout, TheModelPlacesItsLinesFromTheLayout) {
    Open(ModelTest::ImageScan);
    model.SetCursorXY(200.0, 150.0);
    const Layout2D& l = model.Get2DLayout();
    ExpectNear(Ends(model.CursorLineX()), {Point{l.a, model.GetCursorY()}, Point{l.e, model.GetCursorY()}});
    ExpectNear(Ends(model.SurfaceLineY()), l.sectionLineY);
    // The X section is shifted vertically to h, the Y section horizontally to k; their lines must
    // use the same origins to lie on the images.
    EXPECT_DOUBLE_EQ(model.GetCutPlane2DActorX()->GetPosition()[2], l.h);
    EXPECT_DOUBLE_EQ(model.GetCutPlane2DActorY()->GetPosition()[1], l.k);
    EXPECT_NEAR(model.GetCursorLineHalfLengthX(), (l.e - l.a) / 2, PointTolerance);
    // The padded length adds 3 percent: a half length of 200 mm becomes 206 mm.
    EXPECT_DOUBLE_EQ(model.GetPaddedCursorLineHalfLengthX(), 1.03 * model.GetCursorLineHalfLengthX());
}

TEST_F(Layout, OverlayBandHasTheHeightOfTheShift) {
    Open(ModelTest::ImageScan);
    const struct {
        const char* overlays;
        double height;
    } cases[] = {{"[]", 0.0}, {R"([{"Thickness":0.05,"Permittivity":6.3}])", 50.0}};
    for (const auto& c : cases) {
        model.SetOverlays(c.overlays);
        // The layout is updated before the band is fetched, so that its points belong to the
        // overlays just set.
        model.Update2DLayout();
        vtkPolyData* band = model.OverlayBand();
        // The band keeps its four polygons even without overlays; they merely collapse to zero
        // height.
        ASSERT_EQ(band->GetNumberOfPolys(), 4) << c.overlays;
        // The X section's quadrilateral runs from (left, h - s) round to (left, h).
        const double top = band->GetPoint(0)[2];
        const double bottom = band->GetPoint(3)[2];
        // Depth grows with z, so the lower edge has the larger value. An overlay's thickness is
        // scaled by the root of its permittivity over the model's: 50 mm at 6.3 stays 50 mm if the
        // model has 6.3 too, and would shrink to 25 mm if the model had 25.2.
        EXPECT_NEAR(bottom - top, c.height * std::sqrt(6.3 / double(model.GetPermittivity())), PointTolerance)
            << c.overlays;
        EXPECT_NEAR(bottom, model.Get2DLayout().h, PointTolerance) << c.overlays;
    }
}

TEST_F(Layout, SlabLineStopsAtTheVisibleDepth) {
    Open(ModelTest::ImageScan);
    // The thickness goes in first, as the cursor move is what places the slab lines. A slab of 100
    // mm at a depth of 300 mm would reach beyond the visible depth, which is 320 mm in a new
    // model, so its lower line is held at that depth.
    model.SetSumUpThicknessField(100.0);
    model.SetCursorZ(300.0);
    const double h = model.GetCutPlane2DActorX()->GetPosition()[2];
    EXPECT_NEAR(Ends(model.SlabLowerX())[0][1], h + model.GetMaxVisibleDepth(), PointTolerance);
}

TEST_F(Layout, UnitChangeRebuildsAndReaddsAllRulers) {
    Open(ModelTest::ImageScan);
    const ScaleSet& scales = model.GetScaleSet();
    const std::vector<const Scale*> all{
        &scales.quickScanDepth,           &scales.quickScanLength,        &scales.topView,
        &scales.imageScanDepthHorizontal, &scales.imageScanDepthVertical, &scales.depth};
    // Held, so that no new ruler can take an old one's address.
    std::vector<vtkSmartPointer<vtkAssembly>> before;
    for (const Scale* scale : all)
        before.push_back(scale->GetAssembly());
    // No call on the model is needed: it rebuilds its rulers in response to the change in the
    // shared selector.
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_NE(all[i]->GetAssembly(), before[i]) << i;
    // The first five rulers belong to the 2D scene and the last to the 3D scene, while the top
    // view ruler is shown in both. Each renderer must get the new assembly and lose the old one,
    // or two rulers would be drawn over each other.
    for (const Scale* scale : {all[0], all[1], all[2], all[3], all[4]})
        EXPECT_TRUE(model.GetRenderer2D()->HasViewProp(scale->GetAssembly()));
    EXPECT_TRUE(model.GetRenderer3D()->HasViewProp(scales.topView.GetAssembly()));
    EXPECT_TRUE(model.GetRenderer3D()->HasViewProp(scales.depth.GetAssembly()));
    for (vtkAssembly* old : before) {
        EXPECT_FALSE(model.GetRenderer2D()->HasViewProp(old));
        EXPECT_FALSE(model.GetRenderer3D()->HasViewProp(old));
    }
    // A new assembly starts at the origin without rotation, so position and orientation have to be
    // applied again after every rebuild.
    EXPECT_DOUBLE_EQ(scales.topView.GetAssembly()->GetPosition()[0], -model.GetTotalDepthOffset());
    EXPECT_DOUBLE_EQ(scales.imageScanDepthVertical.GetAssembly()->GetOrientation()[2], 90.0);
    // The selector is shared by the whole process, and later tests expect metric units. The checks
    // above are all EXPECTs, which do not leave the test on failure, so this line is still
    // reached.
    UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
}

TEST_F(Layout, ADepthChangeMovesTheRulersItKeeps) {
    Open(ModelTest::ImageScan);
    const ScaleSet& scales = model.GetScaleSet();
    const struct {
        const char* change;
        std::function<void()> apply;
    } cases[] = {
        {"permittivity", [this] { model.SetPermittivity(8.0f); }},
        {"depth offset", [this] { model.SetDepthOffset(35.0, -2.0); }},
    };
    // The cases run one after the other on the same model. The second therefore works at
    // permittivity 8, where its depth offset is 8 x -2 + 35 = 19 mm.
    for (const auto& c : cases) {
        const vtkSmartPointer<vtkAssembly> topView = scales.topView.GetAssembly();
        const vtkSmartPointer<vtkAssembly> depth = scales.imageScanDepthHorizontal.GetAssembly();
        const double before = model.GetTotalDepthOffset();
        c.apply();
        // If the offset had stayed the same, the position check below would hold without any ruler
        // having moved.
        ASSERT_NE(model.GetTotalDepthOffset(), before) << c.change;
        // The visible depth, the length and the units are those the rulers show.
        EXPECT_EQ(scales.topView.GetAssembly(), topView) << c.change;
        EXPECT_EQ(scales.imageScanDepthHorizontal.GetAssembly(), depth) << c.change;
        EXPECT_DOUBLE_EQ(scales.topView.GetAssembly()->GetPosition()[0], -model.GetTotalDepthOffset())
            << c.change;
        EXPECT_TRUE(model.GetRenderer3D()->HasViewProp(topView)) << c.change;
    }
    // A new visible depth is another ruler.
    const vtkSmartPointer<vtkAssembly> depth = scales.depth.GetAssembly();
    // Halving the depth changes the marks themselves, so moving the old ruler is not enough and a
    // new one must take its place.
    model.SetMaxVisibleDepth(model.GetMaxVisibleDepth() / 2);
    EXPECT_NE(scales.depth.GetAssembly(), depth);
}

// An open lays the scene out once its volumes are built: a scan of the last
// one's length renews no ruler (image scans of a kind are cut to one
// length), one of another length only the length rulers.
TEST_F(Layout, AnOpenRenewsTheRulersOfTheMarksThatDifferFromTheLastScans) {
    const struct {
        const char* scan;
        std::string options;
        bool lengthRenewed;
    } cases[] = {
        {"the same scan again", ModelTest::ImageScan, false},
        {"a scan of another length", ModelTest::QuickScan, true},
        {"the first scan again", ModelTest::ImageScan, true},
    };
    Open(ModelTest::ImageScan);
    const ScaleSet& scales = model.GetScaleSet();
    // The two rulers that depend on the length come first, which the test i < 2 below relies on;
    // the order differs from that in the ScaleSet test. The horizontal depth ruler is not listed:
    // its label size follows the ticks, so a scan with another number of B-scans may renew it.
    const auto rulers = [&scales] {
        return std::vector<vtkSmartPointer<vtkAssembly>>{
            scales.quickScanLength.GetAssembly(), scales.topView.GetAssembly(),
            scales.quickScanDepth.GetAssembly(), scales.imageScanDepthVertical.GetAssembly(),
            scales.depth.GetAssembly()};
    };
    // Each case is compared with the scan opened just before it, so the order of the cases
    // matters: the third is a change of length only because the second opened the quick scan.
    for (const auto& c : cases) {
        // Held, so that no new ruler can take an old one's address.
        const std::vector<vtkSmartPointer<vtkAssembly>> before = rulers();
        Open(c.options.c_str());
        const std::vector<vtkSmartPointer<vtkAssembly>> after = rulers();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i] != before[i], i < 2 && c.lengthRenewed) << c.scan << ", ruler " << i;
        for (const auto& ruler : after)
            EXPECT_TRUE(model.GetRenderer2D()->HasViewProp(ruler) ||
                        model.GetRenderer3D()->HasViewProp(ruler))
                << c.scan;
        EXPECT_DOUBLE_EQ(scales.topView.GetAssembly()->GetPosition()[0], -model.GetTotalDepthOffset())
            << c.scan;
    }
}

// A scan's stored overlays shift the scene it opens as the same overlays set
// on the open scan do: the open lays the scene out with them once its
// volumes are built.
TEST(LayoutOfOverlays, StoredOnesShiftTheOpenedSceneAsSetOnesDo) {
    // 50 mm at permittivity 4 shifts the scene by 50 x sqrt(4 / 6.3), about 39.84 mm, if the scan
    // has permittivity 6.3.
    const char* const overlays = R"([{"Thickness":0.05,"Permittivity":4}])";
    LayoutModel set;
    set.OpenScan(ModelTest::GeneratedScans::Get(ModelTest::ImageScan), true);
    ASSERT_TRUE(set.SetOverlays(overlays));
    LayoutModel stored;
    auto scan = ModelTest::SettingsScans::Read(ModelTest::GeneratedScans::Get(ModelTest::ImageScan));
    Json::Value layers;
    ASSERT_TRUE(Json::Reader().parse(overlays, layers));
    // The layers are put into the scan's own settings before it is handed to the model, so they
    // take effect during the open and not through SetOverlays.
    scan->userSettings.application["Processing"]["Overlays"] = layers;
    stored.VisualizeScan(scan);
    // Without a real shift, the comparisons below would also hold for a model that ignored the
    // stored overlays.
    ASSERT_GT(stored.GetOverlayDepthShift(), 0.0);
    EXPECT_DOUBLE_EQ(stored.GetOverlayDepthShift(), set.GetOverlayDepthShift());
    const Layout2D& got = stored.Get2DLayout();
    const Layout2D& want = set.Get2DLayout();
    EXPECT_DOUBLE_EQ(got.h, want.h);
    EXPECT_DOUBLE_EQ(got.k, want.k);
    ExpectNear(got.sectionLineY, want.sectionLineY);
    Vec3 gotX, gotY, wantX, wantY;
    stored.GetOrigins(gotX, gotY);
    set.GetOrigins(wantX, wantY);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(gotX[i], wantX[i]) << i;
        EXPECT_DOUBLE_EQ(gotY[i], wantY[i]) << i;
    }
    EXPECT_DOUBLE_EQ(stored.GetScaleSet().topView.GetAssembly()->GetPosition()[0],
                     set.GetScaleSet().topView.GetAssembly()->GetPosition()[0]);
    EXPECT_DOUBLE_EQ(stored.GetCutPlane2DActorX()->GetPosition()[2],
                     set.GetCutPlane2DActorX()->GetPosition()[2]);
    vtkPolyData* gotBand = stored.OverlayBand();
    vtkPolyData* wantBand = set.OverlayBand();
    // The loop below reads both bands by the same index, so the test has to stop here if their
    // sizes differ.
    ASSERT_EQ(gotBand->GetNumberOfPoints(), wantBand->GetNumberOfPoints());
    for (vtkIdType p = 0; p < gotBand->GetNumberOfPoints(); ++p)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(gotBand->GetPoint(p)[i], wantBand->GetPoint(p)[i], PointTolerance) << p << " " << i;
}

TEST_F(Layout, NothingVisibleLeavesTheStartBounds) {
    Open(ModelTest::ImageScan);
    double bounds[6];
    model.Compute2DBounds(bounds, false);
    EXPECT_LT(bounds[0], bounds[1]);
    // Hiding the top view, both sections and the top view ruler is enough to leave nothing that
    // counts towards the bounds.
    model.GetTopView2DActor()->SetVisibility(0);
    model.GetCutPlane2DActorX()->SetVisibility(0);
    model.GetCutPlane2DActorY()->SetVisibility(0);
    model.GetScaleSet().topView.GetAssembly()->SetVisibility(0);
    model.Compute2DBounds(bounds, false);
    // The start bounds are inside out, with each minimum at 1e299 and each maximum at -1e299, so
    // that the first visible object replaces them. A caller can recognise an empty scene by a
    // minimum above its maximum.
    EXPECT_EQ(std::vector<double>(bounds, bounds + 6),
              (std::vector<double>{1e299, -1e299, 1e299, -1e299, 1e299, -1e299}));
}
