#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/ModelTestSupport.h"

#include "base/model/ScaleSet.h"
#include "base/vis/SceneObjects.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkImageActor.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

namespace {
// Exposes the marks beside the quick-scan depth ruler.
class PositionsModel : public ModelTest::CountingModel {
public:
    double SlabMarkerHorizontal() const { return Horizontal(SceneDecorations::Mark::SlabMarkerUpper); }
    double DirectionMarkHorizontal() const { return Horizontal(SceneDecorations::Mark::DirectionMark); }

private:
    double Horizontal(SceneDecorations::Mark mark) const {
        return decorations_->GetMark(mark).GetActor()->GetPosition()[1];
    }
};

// The world's horizontal coordinate at a fraction of the view's width, from
// the parallel camera: half the view's height is the parallel scale, and the
// view's right points along the projection direction crossed with view-up.
double Horizontal(vtkRenderer* renderer, double fraction) {
    vtkCamera* camera = renderer->GetActiveCamera();
    double focal[3], position[3], up[3], right[3];
    camera->GetFocalPoint(focal);
    camera->GetPosition(position);
    camera->GetViewUp(up);
    double direction[3] = {focal[0] - position[0], focal[1] - position[1], focal[2] - position[2]};
    vtkMath::Normalize(direction);
    vtkMath::Cross(direction, up, right);
    vtkMath::Normalize(right);
    const int* size = renderer->GetRenderWindow()->GetSize();
    const double halfWidth = camera->GetParallelScale() * size[0] / size[1];
    return focal[1] + right[1] * (2.0 * fraction - 1.0) * halfWidth;
}
} // namespace

TEST(ScalePositions, RulerAndMarksFollowTheViewEdge) {
    PositionsModel model;
    model.OpenScan(ModelTest::GeneratedScans::Get(ModelTest::QuickScan), true);
    vtkNew<vtkRenderWindow> window;
    window->SetOffScreenRendering(1);
    window->SetSize(800, 600);
    window->AddRenderer(model.GetRenderer2D());
    window->Render();

    const struct {
        const char* behaviour;
        double zoom;
    } cases[] = {{"whole scan in view", 1.0}, {"zoomed in on the scan's start", 8.0}};
    for (const auto& c : cases) {
        // The 2D view looks along +x with depth growing down the screen, so
        // that world y runs left to right.
        model.GetRenderer2D()->GetActiveCamera()->SetViewUp(0.0, 0.0, -1.0);
        model.GetRenderer2D()->ResetCamera();
        model.GetRenderer2D()->GetActiveCamera()->Zoom(c.zoom);
        window->Render();
        model.Update2DScalePositions();
        const double rightEdge = model.GetCutPlane2DActorX()->GetBounds()[3] - 50.0;
        const double ruler = model.GetScaleSet().quickScanDepth.GetAssembly()->GetPosition()[1];
        EXPECT_NEAR(ruler, std::min(rightEdge, Horizontal(model.GetRenderer2D(), 0.9)), 1e-6) << c.behaviour;
        EXPECT_DOUBLE_EQ(model.SlabMarkerHorizontal(), ruler - 10.0) << c.behaviour;
        // A scan recorded left to right keeps its mark at the view's left edge,
        // at least 10 mm into the scan.
        EXPECT_NEAR(model.DirectionMarkHorizontal(), std::max(Horizontal(model.GetRenderer2D(), 0.02), 10.0),
                    1e-6)
            << c.behaviour;
    }
    window->RemoveRenderer(model.GetRenderer2D());
}
