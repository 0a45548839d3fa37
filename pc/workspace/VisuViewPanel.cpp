/*
 * Shows the model's 2D or 3D scene in one VTK render window and turns mouse and scrollbar input
 * into camera moves and model changes. SetViewMode is the centre: it picks the renderer and the
 * interactor style, tells the model which rendering is on, and then renders. In 2D the scrollbars
 * mirror the camera: UpdateScrollbars derives them from the visible world area, and the scroll
 * handlers move the camera by the difference to the last stored position. Mouse events arrive
 * through MixInListener, which picks on the top view and the sections and sets the cursor or the
 * sum-up thickness in the model. Changes of the model come back through ModelObserver.
 */
#include "pc/workspace/VisuViewPanel.h"

#include "base/model/Model.h"
#include "base/vis/CameraState.h"
#include "common/UnitsSelector.h"
#include "pc/wx/RenderWindowInteractor.h"

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkImageActor.h>
#include <vtkImageActorPointPlacer.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkObjectFactory.h>
#include <vtkPolyDataPointPlacer.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

namespace {

// The cast is not checked at run time, so the single instance has to be a Model.
Model* TheModel() { return static_cast<Model*>(Model::GetInstance()); }

// Zooming in stops once both scrollbars show this much or less (mm).
constexpr int SmallestZoomExtent = 100;

// The world point under a display point of the renderer's window; with the
// 2D camera's parallel projection the depth of the point plays no part.
void DisplayToWorld(vtkRenderer* renderer, double x, double y, double world[3]) {
    // The conversion works on points stored in the renderer itself, so it overwrites whatever
    // display and world point were set there before.
    renderer->SetDisplayPoint(x, y, 0.0);
    renderer->DisplayToWorld();
    const double* point = renderer->GetWorldPoint();
    // The world point is homogeneous and has to be divided by its fourth value: (0, 40, 20, 2)
    // becomes (0, 20, 10). A fourth value of 0 is replaced by 1 to avoid a division by zero.
    const double w = point[3] != 0.0 ? point[3] : 1.0;
    for (int i = 0; i < 3; ++i)
        world[i] = point[i] / w;
}

} // namespace

vtkStandardNewMacro(VisuViewPanel::InteractorStyle2D);

VisuViewPanel::InteractorStyle2D::InteractorStyle2D() {
    // The image style's left drag would change the window and level of every
    // image in the view, recolouring the sections; the left button picks
    // here instead. Observed window-level events leave the images alone.
    vtkNew<vtkCallbackCommand> ignore;
    // The command has no callback set and therefore does nothing when invoked. The observer list
    // holds its own reference, so the command outlives this constructor.
    for (const unsigned long eventId : {vtkCommand::StartWindowLevelEvent, vtkCommand::WindowLevelEvent,
                                        vtkCommand::EndWindowLevelEvent, vtkCommand::ResetWindowLevelEvent})
        AddObserver(eventId, ignore);
}

void VisuViewPanel::InteractorStyle2D::OnMouseWheelForward() {
    // The panel's destructor clears this pointer, since the reference-counted style can outlive
    // the panel.
    if (!panel_)
        return;
    // Both directions must have reached the limit: with 120 mm visible across and 80 mm down, one
    // more step is still allowed.
    if (panel_->horizontal_->GetThumbSize() <= SmallestZoomExtent &&
        panel_->vertical_->GetThumbSize() <= SmallestZoomExtent)
        return;
    vtkInteractorStyleImage::OnMouseWheelForward();
    // The bounds above read the scrollbars: they follow every step at once.
    panel_->UpdateScrollbars();
    Model::GetInstance()->Update2DScalePositions();
}

// Zooming out ends once the view covers the whole scene in both directions. UpdateScrollbars makes
// the range the union of scene and view, so the thumb then equals the range.
void VisuViewPanel::InteractorStyle2D::OnMouseWheelBackward() {
    if (!panel_)
        return;
    if (panel_->horizontal_->GetThumbSize() >= panel_->horizontal_->GetRange() &&
        panel_->vertical_->GetThumbSize() >= panel_->vertical_->GetRange())
        return;
    vtkInteractorStyleImage::OnMouseWheelBackward();
    panel_->UpdateScrollbars();
    Model::GetInstance()->Update2DScalePositions();
}

wxBEGIN_EVENT_TABLE(VisuViewPanel, wxPanel)
    EVT_COMMAND_SCROLL(VisuViewPanel::ID_SCROLL_VERTICAL, VisuViewPanel::OnScrollVertical)
        EVT_COMMAND_SCROLL(VisuViewPanel::ID_SCROLL_HORIZONTAL, VisuViewPanel::OnScrollHorizontal)
            wxEND_EVENT_TABLE()

                VisuViewPanel::VisuViewPanel(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                             const wxSize& size, long style)
    : wxPanel(parent, id, position, size, style, wxPanelNameStr),
      style2D_(vtkSmartPointer<InteractorStyle2D>::New()),
      style3D_(vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New()),
      styleIdle_(vtkSmartPointer<vtkInteractorStyle>::New()) {
    style2D_->SetPanel(this);
    CreateControls();
    if (GetSizer())
        GetSizer()->Fit(this);
}

VisuViewPanel::~VisuViewPanel() {
    // The style, the mix-in and the model all hold plain pointers to this panel or its helpers.
    // They are cleared before the helpers are freed; otherwise a later event or model change would
    // reach a deleted object.
    style2D_->SetPanel(nullptr);
    if (mixIn_ && listener_)
        mixIn_->RemoveListener(listener_.get());
    if (observer_)
        Model::GetInstance()->RemoveView(observer_.get());
    observer_.reset();
    mixIn_.reset();
    listener_.reset();
}

void VisuViewPanel::CreateControls() {
    if (!mixIn_)
        mixIn_ =
            std::make_unique<VtkWindowMixIn>(this, ID_RENDER_WINDOW, Model::GetInstance()->GetRenderer2D());
    wxWindow* renderWindow = FindWindow(ID_RENDER_WINDOW);
    wxASSERT(renderWindow != nullptr);
    // The cells fill row by row: render window and vertical bar, then horizontal bar and an empty
    // corner. Only the first row and column grow, so the bars keep their thickness.
    auto* sizer = new wxFlexGridSizer(2, 2, 0, 0);
    sizer->Add(renderWindow, 1, wxEXPAND | wxFIXED_MINSIZE);
    FollowSceneBackground();
    vertical_ = new wxScrollBar(this, ID_SCROLL_VERTICAL, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    sizer->Add(vertical_, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL);
    horizontal_ =
        new wxScrollBar(this, ID_SCROLL_HORIZONTAL, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    sizer->Add(horizontal_, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    sizer->Add(5, 5, 0, wxALIGN_CENTER | wxALL, 5);
    sizer->AddGrowableRow(0);
    sizer->AddGrowableCol(0);
    SetSizer(sizer);
    // Placeholder values until UpdateScrollbars first reads the camera.
    for (wxScrollBar* bar : {vertical_, horizontal_})
        bar->SetScrollbar(0, 1, 100, 1);

    // Bound only now because the handler updates both scrollbars, which have to exist by then.
    renderWindow->Bind(wxEVT_SIZE, &VisuViewPanel::OnRenderWindowSize, this);
    emptyScene_ = vtkSmartPointer<vtkRenderer>::New();
    listener_ = std::make_unique<MixInListener>(*this);
    mixIn_->AddListener(listener_.get());
    observer_ = std::make_unique<ModelObserver>(*this);
    Model::GetInstance()->AddView(observer_.get());
}

// The X server fills what it uncovers of the render window (a closed dialog
// or message) with the window's background before the window paints, and
// the window paints that colour alone while renders are held: both are the
// scene's background, so no other colour ever shows in the view.
void VisuViewPanel::FollowSceneBackground() {
    mixIn_->GetWindow()->SetBackgroundColour(Model::GetInstance()->GetBackgroundColor());
}

// Null when there is no mix-in or its window is of another type. SetViewMode then leaves the style
// alone, and the listener ignores the event.
vtkRenderWindowInteractor* VisuViewPanel::GetInteractor() const {
    auto* window = mixIn_ ? dynamic_cast<RenderWindowInteractor*>(mixIn_->GetWindow()) : nullptr;
    return window ? window->GetInteractor() : nullptr;
}

bool VisuViewPanel::ShowsQuickScan() const { return Model::GetInstance()->IsQuickScan(); }

void VisuViewPanel::SetViewMode(ViewMode mode) {
    // Compared before the switch overwrites mode_. A real change to 2D goes on to ResetCamera,
    // which calls back with the same mode; that second call finds no change and renders, so the
    // recursion ends after one round.
    const bool changed = mode != mode_;
    Model* model = TheModel();
    vtkRenderWindowInteractor* interactor = GetInteractor();
    auto useStyle = [&](vtkInteractorStyle* style) {
        if (interactor)
            interactor->SetInteractorStyle(style);
    };
    switch (mode) {
    case ViewMode::view2D:
        mode_ = mode;
        useStyle(style2D_);
        mixIn_->SetRenderer(model->GetRenderer2D());
        break;
    case ViewMode::view3D:
        mode_ = mode;
        useStyle(style3D_);
        // The 3D scene's rulers and start cone are made for a scan; without
        // one they would fill the view, so it shows an empty scene instead.
        if (model->HasScanData()) {
            mixIn_->SetRenderer(model->GetRenderer3D());
        } else {
            // The empty scene takes over the 3D background, so that opening or closing a scan does
            // not change the colour of the view.
            emptyScene_->SetBackground(model->GetRenderer3D()->GetBackground());
            mixIn_->SetRenderer(emptyScene_);
        }
        break;
    // Any other value is stored as disabled, with a style that ignores the mouse and no renderer
    // attached.
    default:
        mode_ = ViewMode::disabled;
        useStyle(styleIdle_);
        mixIn_->DetachRenderers();
        break;
    }
    // At most one of the two flags is true. The side bar's view mode button and VisuPanel's toggle
    // read them back from the model.
    model->SetRenderingEnabled(mode_ == ViewMode::view3D, mode_ == ViewMode::view2D);
    if (mode_ == ViewMode::view2D && changed) {
        // Resetting ends by applying the mode again, which renders.
        ResetCamera();
        return;
    }
    mixIn_->Render();
    UpdateScrollbars();
}

// Frames the scene in 2D only; in the other modes it just applies the current mode again. That
// also matters in 3D, where it chooses anew between the scan's scene and the empty one.
void VisuViewPanel::ResetCamera() {
    vtkRenderer* renderer = mixIn_->GetRenderer();
    if (renderer && mode_ == ViewMode::view2D) {
        ModelBase* model = Model::GetInstance();
        const wxSize size = mixIn_->GetWindow()->GetClientSize();
        double bounds[6];
        model->Compute2DBounds(bounds, false);
        Frame2DLayout(renderer, bounds, size.x, size.y, ShowsQuickScan(), model->GetCursorX());
        // The scales are placed after the framing because they depend on what the camera now
        // shows.
        model->Update2DScalePositions();
    }
    SetViewMode(mode_);
}

void VisuViewPanel::UpdateScrollbars() {
    vtkRenderer* renderer = mixIn_->GetRenderer();
    if (!renderer || !renderer->GetRenderWindow()) {
        ShowScrollbars(false, false);
        return;
    }
    ModelBase* model = Model::GetInstance();
    const int* size = renderer->GetRenderWindow()->GetSize();
    double a[3];
    double b[3];
    // Display y counts upwards from the bottom, so (0, height) is the top left corner and (width,
    // 0) the bottom right. World axis 1 runs to the right and axis 2 downwards, which makes both
    // differences below positive.
    DisplayToWorld(renderer, 0.0, size[1], a);
    DisplayToWorld(renderer, size[0], 0.0, b);
    double bounds[6];
    model->Compute2DBounds(bounds, false);

    // Scrollbar units are whole millimetres. If the view spans 200 to 500 in a scene from 0 to
    // 1200, the thumb is 300, the range 1200 and, with no scan offset, the position 200.
    const int thumbH = static_cast<int>(b[1] - a[1]);
    // A view that begins before the scan's origin would give a negative position, which a
    // scrollbar cannot show; it is held at 0.
    horizontalPosition_ = static_cast<int>(std::max(0.0, model->GetScanOffsetX() + a[1]));
    const int rangeH = static_cast<int>(std::max(b[1], bounds[3]) - std::min(a[1], bounds[2]));
    const double offsetV = ShowsQuickScan() ? 0.0 : model->GetScanOffsetY();
    const int thumbV = static_cast<int>(b[2] - a[2]);
    verticalPosition_ = static_cast<int>(std::max(0.0, offsetV + a[2]));
    const int rangeV = static_cast<int>(std::max(b[2], bounds[5]) - std::min(a[2], bounds[4]));

    horizontal_->SetScrollbar(horizontalPosition_, thumbH, rangeH, thumbH, true);
    vertical_->SetScrollbar(verticalPosition_, thumbV, rangeV, thumbV, true);
    const bool view2D = mode_ == ViewMode::view2D;
    // A bar appears only while part of the scene lies outside the view. For a view from -100 to
    // 1300 over a scene from 0 to 1200, thumb and range are both 1400 and the bar is hidden.
    ShowScrollbars(view2D && thumbH < rangeH, view2D && thumbV < rangeV);
}

// Laying out resizes the render window, which updates the scrollbars again:
// only a change of what is shown lays out.
void VisuViewPanel::ShowScrollbars(bool horizontal, bool vertical) {
    if (horizontal == horizontal_->IsShown() && vertical == vertical_->IsShown())
        return;
    horizontal_->Show(horizontal);
    vertical_->Show(vertical);
    // The sizer gives a hidden bar's space to the render window only when it lays out again.
    Layout();
}

// Camera position and focal point move by the same distance, which keeps the viewing direction and
// the zoom. Rendering is left to the caller.
void VisuViewPanel::Pan(int axis, double distance) {
    vtkRenderer* renderer = mixIn_->GetRenderer();
    if (!renderer)
        return;
    vtkCamera* camera = renderer->GetActiveCamera();
    double position[3];
    double focal[3];
    camera->GetPosition(position);
    camera->GetFocalPoint(focal);
    position[axis] += distance;
    focal[axis] += distance;
    camera->SetPosition(position);
    camera->SetFocalPoint(focal);
}

void VisuViewPanel::OnScrollHorizontal(wxScrollEvent& event) {
    const int position = event.GetPosition();
    // Only the difference to the last position moves the camera, so a step from 200 to 260 shifts
    // it by 60 mm. The scan offset contained in both positions cancels out.
    Pan(1, position - horizontalPosition_);
    horizontalPosition_ = position;
    Model::GetInstance()->Update2DScalePositions();
    mixIn_->Render();
    event.Skip();
}

void VisuViewPanel::OnScrollVertical(wxScrollEvent& event) {
    const int position = event.GetPosition();
    Pan(2, position - verticalPosition_);
    // Stored for the next event of the same drag, which would otherwise add the whole distance
    // again.
    verticalPosition_ = position;
    mixIn_->Render();
    event.Skip();
}

void VisuViewPanel::OnRenderWindowSize(wxSizeEvent& event) {
    const wxSize size = event.GetSize();
    // A view taller than wide, such as 400 by 600, has the view angle measured across its width,
    // so that the sides of the scene are not cut off. A square view keeps the vertical angle, as
    // does a quick scan of whatever shape.
    mixIn_->SetUseHorizontalViewAngle(!ShowsQuickScan() && size.x < size.y);
    UpdateScrollbars();
    Model::GetInstance()->Update2DScalePositions();
    // Lets the render window's own size handling run as well.
    event.Skip();
}

double VisuViewPanel::Snap(double value, double step) {
    return std::trunc(std::floor(value * 10000.0) / std::floor(step * 10000.0)) * step;
}

// The steps are the display units' own sizes, in millimetres.
double VisuViewPanel::FineStep() {
    return UnitsSelector::GetInstance().GetUnitSystem() == UnitsSelector::Metric
               ? UnitsSelector::Unit::Millimeter(0).factor * 1000.0
               : UnitsSelector::Unit::Inch(0).factor * 100.0;
}

// Five fine steps in the metric system and two otherwise; the sum-up thickness moves in these
// steps. The unit system is read at each call, so a change applies from the next pick.
double VisuViewPanel::CoarseStep() {
    return UnitsSelector::GetInstance().GetUnitSystem() == UnitsSelector::Metric
               ? UnitsSelector::Unit::Millimeter(0).factor * 5000.0
               : UnitsSelector::Unit::Inch(0).factor * 200.0;
}

VisuViewPanel::MixInListener::MixInListener(VisuViewPanel& panel)
    : panel_(panel), imagePlacer_(vtkSmartPointer<vtkImageActorPointPlacer>::New()),
      polyPlacer_(vtkSmartPointer<vtkPolyDataPointPlacer>::New()) {}

VisuViewPanel::MixInListener::~MixInListener() = default;

void VisuViewPanel::MixInListener::OnInteractorEvent(VtkWindowMixIn* sender, unsigned long eventId) {
    if (sender != panel_.mixIn_.get())
        return;
    vtkRenderWindowInteractor* interactor = panel_.GetInteractor();
    if (!interactor)
        return;
    switch (eventId) {
    case vtkCommand::LeftButtonPressEvent:
        // Remembered because move events do not tell which button is held.
        leftDown_ = true;
        Press(*interactor);
        break;
    case vtkCommand::RightButtonPressEvent:
        Press(*interactor);
        break;
    case vtkCommand::MiddleButtonPressEvent:
    case vtkCommand::MiddleButtonReleaseEvent:
        middleDown_ = eventId == vtkCommand::MiddleButtonPressEvent;
        break;
    case vtkCommand::MouseMoveEvent:
        if (leftDown_) {
            // With Shift held, a left drag is the interactor style's pan, so it must not move the
            // cursor as well.
            if (!interactor->GetShiftKey())
                Press(*interactor);
        } else if (middleDown_) {
            // A middle drag pans the camera through the style; the scrollbars and scales follow
            // each move instead of waiting for the release.
            panel_.UpdateScrollbars();
            Model::GetInstance()->Update2DScalePositions();
        }
        break;
    case vtkCommand::LeftButtonReleaseEvent:
        // The release ends a thickness drag, whether Alt or a hit on an edge began it, and makes
        // the edge lines thin again.
        leftDown_ = false;
        SetEdgeWidth(1.0);
        dragMode_ = false;
        break;
    case vtkCommand::EndInteractionEvent:
        panel_.UpdateScrollbars();
        Model::GetInstance()->Update2DScalePositions();
        break;
    default:
        break;
    }
}

// Runs for a press and again for each move with the left button held, so one path serves both
// clicking and dragging.
void VisuViewPanel::MixInListener::Press(vtkRenderWindowInteractor& interactor) {
    if (interactor.GetAltKey())
        dragMode_ = true;
    // Outside 2D the model's 2D renderer has no window and nothing to hit.
    if (panel_.mode_ == ViewMode::view2D) {
        const int* position = interactor.GetEventPosition();
        PickAt(position[0], position[1]);
    }
    // Tested after the pick, because a hit on an edge turns drag mode on and the edge should
    // thicken with that same press.
    if (dragMode_)
        SetEdgeWidth(2.0);
}

// Both lines change together, since a drag on either section sets the one sum-up thickness.
void VisuViewPanel::MixInListener::SetEdgeWidth(double width) {
    Model* model = TheModel();
    for (vtkActor* edge : {model->GetSumUpEdgeLineX(), model->GetSumUpEdgeLineY()})
        if (edge->GetProperty()->GetLineWidth() != width)
            edge->GetProperty()->SetLineWidth(width);
}

// Tries the top view, then the X section, then the Y section, and stops at the first hit. A point
// outside all three changes nothing.
void VisuViewPanel::MixInListener::PickAt(int x, int y) {
    Model* model = TheModel();
    double display[2] = {static_cast<double>(x), static_cast<double>(y)};
    double world[3];
    double orientation[9];
    imagePlacer_->SetImageActor(model->GetTopView2DActor());
    if (imagePlacer_->ComputeWorldPosition(model->GetRenderer2D(), display, world, orientation)) {
        model->SetCursorXY(Snap(world[1], FineStep()), Snap(world[2], FineStep()));
        return;
    }
    // The two sections lie at right angles in the 2D layout: depth runs along world axis 2 in the
    // X section and along axis 1 in the Y section. The X section also has a marker that works as a
    // second handle.
    if (PickOnSection(display, 2, 1, model->GetCutPlane2DActorX(), model->GetSumUpEdgeLineX(),
                      model->GetSumUpEdgeMarkerX(), &ModelBase::SetCursorXZ))
        return;
    PickOnSection(display, 1, 2, model->GetCutPlane2DActorY(), model->GetSumUpEdgeLineY(), nullptr,
                  &ModelBase::SetCursorYZ);
}

// Returns whether the point lies on the section, even when the cursor stays put, so that PickAt
// does not go on to the next one.
bool VisuViewPanel::MixInListener::PickOnSection(double display[2], int depthAxis, int otherAxis,
                                                 vtkImageActor* section, vtkActor* edge, vtkActor* secondEdge,
                                                 void (ModelBase::*moveCursor)(double, double)) {
    ModelBase* model = Model::GetInstance();
    vtkRenderer* renderer = model->GetRenderer2D();
    double world[3];
    double orientation[9];
    imagePlacer_->SetImageActor(section);
    if (!imagePlacer_->ComputeWorldPosition(renderer, display, world, orientation))
        return false;
    // The section is placed at an offset in the layout. A hit at 340 on a section positioned at
    // 300 means a depth of 40.
    const double depth = world[depthAxis] - section->GetPosition()[depthAxis];
    if (dragMode_) {
        // The thickness reaches from the cursor's depth to the pointer. With a step of 5, a
        // pointer at 62 and the cursor at 40, the 22 between them become 20; a pointer above the
        // cursor gives 0.
        model->SetSumUpThickness(std::max(0.0, Snap(depth - model->GetCursorZ(), CoarseStep())));
        return true;
    }
    double onEdge[3];
    // The placer keeps its props between picks, so the edges of the last pick, perhaps from the
    // other section, have to go first.
    polyPlacer_->RemoveAllProps();
    polyPlacer_->AddProp(edge);
    bool hit = polyPlacer_->ComputeWorldPosition(renderer, display, onEdge, orientation) != 0;
    if (!hit && secondEdge) {
        polyPlacer_->AddProp(secondEdge);
        hit = polyPlacer_->ComputeWorldPosition(renderer, display, onEdge, orientation) != 0;
    }
    if (hit) {
        // The next moves drag the edge; the cursor stays where it is.
        dragMode_ = true;
        return true;
    }
    (model->*moveCursor)(Snap(world[otherAxis], FineStep()), Snap(depth, FineStep()));
    return true;
}

// The model has drawn its windows before it tells the views: a paint asked
// for here would draw the same picture again.
void VisuViewPanel::ModelObserver::OnModelUpdated() {}

void VisuViewPanel::ModelObserver::OnModelChanged(int changeType) {
    // Done before the renderer check, so that the window's colour follows even while no scene is
    // attached.
    if (changeType == ModelBase::Colors || changeType == ModelBase::All)
        view_.FollowSceneBackground();
    if (!view_.mixIn_->GetRenderer())
        return;
    // Sections move with a render of the model's own; only a clipping range
    // that the move changed needs another picture.
    if ((changeType == ModelBase::SectionPositions || changeType == ModelBase::All) &&
        view_.mixIn_->ResetCameraClippingRange())
        view_.mixIn_->Render();
    // New scene data also changes what 3D has to show: ResetCamera applies the mode again, and
    // that swaps the empty scene for the scan's, or back.
    if (changeType == ModelBase::SceneData || changeType == ModelBase::All) {
        view_.ResetCamera();
        view_.mixIn_->Render();
    }
}
