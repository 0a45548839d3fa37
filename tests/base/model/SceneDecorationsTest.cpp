/*
 * Exercises the decorations drawn over a scan's 3D and 2D views: the objects they add to the
 * renderers, their colours, what the grid and cursor switches show, and where the slab lands. The
 * fixture rebuilds the rulers, then constructs the decorations over two renderers and those same
 * rulers. Each test calls the decorations and reads the outcome from the VTK actors, the shared
 * rulers or the getters. The rulers and renderers must outlive the decorations.
 */
#include "base/model/SceneDecorations.h"

#include "base/model/ScaleSet.h"
#include "base/model/SceneColours.h"
#include "base/vis/SceneObjects.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <wx/gdicmn.h>

#include <optional>
#include <string>

// The decorations on their own, over bare renderers and a ruler set: no
// model, no scan.

namespace {
using Line = SceneDecorations::Line;
using Mark = SceneDecorations::Mark;

// Written out by hand, so a line added to the enum is checked only once it is listed here too.
constexpr Line AllLines[] = {Line::CursorX,    Line::CursorY,    Line::SlabUpperX, Line::SlabLowerX,
                             Line::SlabUpperY, Line::SlabLowerY, Line::SurfaceX,   Line::SurfaceY};
// The lines that take the cursor's colour and follow ShowCursor; the two surface lines are left
// out because they belong to the grid.
constexpr Line CursorLines[] = {Line::CursorX,    Line::CursorY,    Line::SlabUpperX,
                                Line::SlabLowerX, Line::SlabUpperY, Line::SlabLowerY};

// The start values of -1 lie outside VTK's 0 to 1 colour range, so they cannot pass for a colour
// the ruler reported.
wxColour RulerColour(const Scale& ruler) {
    double rgb[3] = {-1.0, -1.0, -1.0};
    ruler.GetColor(rgb);
    return ColourOf(rgb);
}

// The comparison turns VTK's integer flag into a bool, which the grid test compares directly with
// its scan kind.
bool Shown(const Scale& ruler) { return ruler.GetAssembly()->GetVisibility() != 0; }

class SceneDecorationsTest : public ::testing::Test {
protected:
    SceneDecorationsTest() {
        // Rulers read their colour from their parts, which a rebuild makes.
        rulers.quickScanDepth.Rebuild(false, 320.0);
        rulers.quickScanLength.Rebuild(1000.0, false);
        rulers.topView.Rebuild(4, 1000.0, false);
        rulers.imageScanDepthHorizontal.Rebuild(20, false, 320.0);
        rulers.imageScanDepthVertical.Rebuild(false, 320.0);
        rulers.depth.Rebuild(false, 320.0);
        // Being optional, the decorations can be constructed after the rebuilds above, and a test
        // can destroy them early while the renderers live on.
        decorations.emplace(renderer3D, renderer2D, rulers);
    }

    static int Props(vtkRenderer* renderer) { return renderer->GetViewProps()->GetNumberOfItems(); }

    // Members are destroyed in reverse order, so the decorations go first and still find the
    // rulers and both renderers alive. Keep them declared last.
    vtkNew<vtkRenderer> renderer3D;
    vtkNew<vtkRenderer> renderer2D;
    ScaleSet rulers;
    std::optional<SceneDecorations> decorations;
};
} // namespace

TEST_F(SceneDecorationsTest, ObjectsJoinTheRenderersAndLeaveWithTheDecorations) {
    // The start point and the two areas in 3D; eight lines, four marks and
    // the two areas in 2D.
    EXPECT_EQ(Props(renderer3D), 3);
    // 8 + 4 + 2 = 14; a new decoration object changes this sum or the one for the 3D renderer.
    EXPECT_EQ(Props(renderer2D), 14);
    for (Line line : AllLines)
        EXPECT_TRUE(renderer2D->HasViewProp(decorations->GetLine(line).GetActor()));
    // Runs the destructor while the renderers still exist, so the zero counts below show that it
    // takes out what was added.
    decorations.reset();
    EXPECT_EQ(Props(renderer3D), 0);
    EXPECT_EQ(Props(renderer2D), 0);
}

TEST_F(SceneDecorationsTest, ColoursReadBackAsTheyWereSet) {
    struct Case {
        const char* name;
        void (SceneDecorations::*paint)(const wxColour&);
        wxColour (SceneDecorations::*get)() const;
    };
    // Each row pairs a setter with its getter through member pointers, so one loop covers all six
    // colours.
    const Case cases[] = {
        {"background", &SceneDecorations::PaintBackground, &SceneDecorations::GetBackgroundColour},
        {"grid", &SceneDecorations::PaintGrid, &SceneDecorations::GetGridColour},
        {"cursor", &SceneDecorations::PaintCursor, &SceneDecorations::GetCursorColour},
        {"start point", &SceneDecorations::PaintStartPoint, &SceneDecorations::GetStartPointColour},
        {"uncovered", &SceneDecorations::PaintUncoveredArea, &SceneDecorations::GetUncoveredAreaColour},
        {"ambiguous", &SceneDecorations::PaintAmbiguousArea, &SceneDecorations::GetAmbiguousAreaColour},
    };
    // The first colour has three different channels, so a swapped pair would show; the others
    // reach both ends of the byte range.
    for (const Case& c : cases)
        for (const wxColour& colour : {wxColour(1, 2, 3), wxColour(255, 0, 128), wxColour(0, 0, 0)}) {
            ((*decorations).*c.paint)(colour);
            EXPECT_EQ(((*decorations).*c.get)(), colour)
                << c.name << ' ' << colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
        }
}

TEST_F(SceneDecorationsTest, AColourBetweenBytesReadsAsTheNearestByte) {
    // Set on the actor directly, since a wxColour holds whole bytes and could not carry these
    // values. Times 255 they are 127.5, 51 and 254.745, which round to 128, 51 and 255; cutting
    // off the fraction would give 127 and 254 for the first and last.
    decorations->GetLine(Line::CursorX).GetActor()->GetProperty()->SetColor(0.5, 0.2, 0.999);
    EXPECT_EQ(decorations->GetCursorColour(), wxColour(128, 51, 255));
}

TEST_F(SceneDecorationsTest, CursorAndGridColoursReachAllTheirParts) {
    const wxColour cursor(10, 200, 30);
    const wxColour grid(90, 80, 70);
    // Both colours are painted before anything is checked, so a grid colour that spilled onto the
    // cursor's parts would fail here.
    decorations->PaintCursor(cursor);
    decorations->PaintGrid(grid);
    for (Line line : CursorLines)
        EXPECT_EQ(ColourOf(decorations->GetLine(line).GetActor()), cursor);
    for (Mark mark : {Mark::SlabMarkerUpper, Mark::SlabMarkerLower})
        EXPECT_EQ(ColourOf(decorations->GetMark(mark).GetActor()), cursor);
    for (Line line : {Line::SurfaceX, Line::SurfaceY})
        EXPECT_EQ(ColourOf(decorations->GetLine(line).GetActor()), grid);
    for (Mark mark : {Mark::OverlayBand, Mark::DirectionMark})
        EXPECT_EQ(ColourOf(decorations->GetMark(mark).GetActor()), grid);
    EXPECT_EQ(RulerColour(rulers.quickScanDepth), grid);
    EXPECT_EQ(RulerColour(rulers.topView), grid);
}

TEST_F(SceneDecorationsTest, RulersBesideTheImagesFollowAPlainBackground) {
    const wxColour grid(90, 80, 70);
    const wxColour earlier(1, 2, 3);
    // A white background turns these rulers black and a black one turns them white; any other,
    // here a dark grey, leaves the colour they had.
    const struct {
        wxColour background;
        wxColour rulers;
    } cases[] = {{*wxWHITE, *wxBLACK}, {*wxBLACK, *wxWHITE}, {wxColour(40, 40, 40), earlier}};
    for (const auto& c : cases) {
        decorations->PaintGrid(grid);
        // The rulers have different classes, and a braced list needs one element type, hence the
        // casts to the base. Setting the earlier colour in each round keeps the previous round's
        // black or white from leaking into the next.
        for (Scale* ruler : {static_cast<Scale*>(&rulers.quickScanLength), static_cast<Scale*>(&rulers.depth),
                             static_cast<Scale*>(&rulers.imageScanDepthHorizontal),
                             static_cast<Scale*>(&rulers.imageScanDepthVertical)})
            ruler->SetColor(earlier.Red(), earlier.Green(), earlier.Blue());
        decorations->PaintBackground(c.background);
        const std::string name = c.background.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
        EXPECT_EQ(RulerColour(rulers.quickScanLength), c.rulers) << name;
        EXPECT_EQ(RulerColour(rulers.depth), c.rulers) << name;
        EXPECT_EQ(RulerColour(rulers.imageScanDepthHorizontal), c.rulers) << name;
        EXPECT_EQ(RulerColour(rulers.imageScanDepthVertical), c.rulers) << name;
        // The grid-coloured rulers keep the grid's colour.
        EXPECT_EQ(RulerColour(rulers.quickScanDepth), grid) << name;
        EXPECT_EQ(RulerColour(rulers.topView), grid) << name;
        // Read from the renderer itself rather than through the decorations' getter.
        EXPECT_EQ(ColourOf(renderer2D->GetBackground()), c.background) << name;
    }
}

TEST_F(SceneDecorationsTest, TheGridShowsTheRulersAndLinesOfTheScanKind) {
    for (const bool quick : {true, false}) {
        // The second argument is the scan kind. The top view and depth rulers, the X surface line
        // and the overlay band show for both kinds; the other parts belong to one.
        decorations->ShowGrid(true, quick);
        EXPECT_TRUE(decorations->IsGridShown());
        EXPECT_EQ(Shown(rulers.quickScanDepth), quick);
        EXPECT_EQ(Shown(rulers.quickScanLength), quick);
        EXPECT_TRUE(Shown(rulers.topView));
        EXPECT_TRUE(Shown(rulers.depth));
        EXPECT_EQ(Shown(rulers.imageScanDepthHorizontal), !quick);
        EXPECT_EQ(Shown(rulers.imageScanDepthVertical), !quick);
        EXPECT_TRUE(decorations->IsShown(Line::SurfaceX));
        EXPECT_EQ(decorations->IsShown(Line::SurfaceY), !quick);
        EXPECT_TRUE(decorations->IsShown(Mark::OverlayBand));
        EXPECT_EQ(decorations->IsShown(Mark::DirectionMark), quick);

        // The rulers sampled here are one for quick scans, one for image scans and one for both,
        // and all must be hidden whichever kind is passed.
        decorations->ShowGrid(false, quick);
        EXPECT_FALSE(decorations->IsGridShown());
        for (const Scale* ruler : {static_cast<const Scale*>(&rulers.quickScanDepth),
                                   static_cast<const Scale*>(&rulers.imageScanDepthVertical),
                                   static_cast<const Scale*>(&rulers.depth)})
            EXPECT_FALSE(Shown(*ruler));
        EXPECT_FALSE(decorations->IsShown(Line::SurfaceX));
        EXPECT_FALSE(decorations->IsShown(Mark::OverlayBand));
    }
}

TEST_F(SceneDecorationsTest, SlabMarkersShowWithQuickScansAndTheirDepthRuler) {
    // The second argument lets the slab markers show along with the cursor lines; with false the
    // lines appear alone.
    decorations->ShowCursor(true, false);
    for (Line line : CursorLines)
        EXPECT_TRUE(decorations->IsShown(line));
    EXPECT_FALSE(decorations->IsShown(Mark::SlabMarkerUpper));
    decorations->ShowCursor(true, true);
    EXPECT_TRUE(decorations->IsShown(Mark::SlabMarkerLower));
    decorations->ShowCursor(false, true);
    for (Line line : CursorLines)
        EXPECT_FALSE(decorations->IsShown(line));
    EXPECT_FALSE(decorations->IsShown(Mark::SlabMarkerLower));

    // After a cursor move the Y slab goes with image scans, the markers
    // with the quick-scan depth ruler.
    decorations->ShowGrid(true, true);
    // The argument decides the Y slab lines. The markers come back although ShowCursor has just
    // hidden them, because ShowSlab goes by the quick-scan depth ruler that ShowGrid made visible.
    decorations->ShowSlab(false);
    EXPECT_FALSE(decorations->IsShown(Line::SlabUpperY));
    EXPECT_TRUE(decorations->IsShown(Mark::SlabMarkerUpper));
    // Must come before ShowSlab: it hides the quick-scan depth ruler, and that is what drops the
    // markers in the next call.
    decorations->ShowGrid(true, false);
    decorations->ShowSlab(true);
    EXPECT_TRUE(decorations->IsShown(Line::SlabLowerY));
    EXPECT_FALSE(decorations->IsShown(Mark::SlabMarkerLower));
}

TEST_F(SceneDecorationsTest, StartPointShowsAndStandsWhereItWasPut) {
    decorations->ShowStartPoint(false);
    EXPECT_FALSE(decorations->IsStartPointShown());
    decorations->ShowStartPoint(true);
    EXPECT_TRUE(decorations->IsStartPointShown());
    decorations->PlaceStartPoint({99.0, -60.0, 1260.0});
    // An exact comparison: the position must come back without rounding or an added offset.
    EXPECT_EQ(decorations->GetStartPointPosition(), (SceneDecorations::Position{99.0, -60.0, 1260.0}));
}

TEST_F(SceneDecorationsTest, TheSlabFollowsTheSectionsAndItsMarkersStayBesideTheRuler) {
    decorations->MoveSlabMarkers(250.0);
    // Takes the two section positions, then the slab's upper and lower offsets. The markers stand
    // at the first section plus an offset, 400 + 20 = 420 and 400 + 35 = 435, and keep the 250 set
    // before. The lower Y line stands at 700 + 35 = 735.
    decorations->PlaceSlab(400.0, 700.0, 20.0, 35.0);
    const double* upper = decorations->GetMark(Mark::SlabMarkerUpper).GetActor()->GetPosition();
    EXPECT_DOUBLE_EQ(upper[1], 250.0);
    EXPECT_DOUBLE_EQ(upper[2], 420.0);
    const double* lower = decorations->GetMark(Mark::SlabMarkerLower).GetActor()->GetPosition();
    EXPECT_DOUBLE_EQ(lower[2], 435.0);
    double p[3];
    // Copies the line's first end point into p; only its second coordinate matters here.
    decorations->GetLine(Line::SlabLowerY).GetPoint(0, p);
    EXPECT_DOUBLE_EQ(p[1], 735.0);
}
