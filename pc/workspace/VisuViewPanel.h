#pragma once

#include "base/model/ModelBase.h"
#include "base/scan/UserSettings.h"
#include "pc/wx/VtkWindowMixIn.h"

#include <vtkInteractorStyleImage.h>
#include <vtkSmartPointer.h>

#include <wx/panel.h>

#include <memory>

class vtkActor;
class vtkImageActor;
class vtkImageActorPointPlacer;
class vtkInteractorStyle;
class vtkPolyDataPointPlacer;
class vtkRenderWindowInteractor;
class vtkRenderer;
class wxScrollBar;
class wxScrollEvent;
class wxSizeEvent;

// The analysis page's render view: the model's 2D or 3D scene in one render
// window. In 2D a click or drag on the top view or a section moves the
// model's cursor, a drag of a section's depth-slice edge (or any drag with
// Alt held) sets the slice thickness, and two scrollbars pan the camera and
// bound its zoom. One scroll unit is one millimetre of world space.
class VisuViewPanel : public wxPanel {
public:
    enum Ids { ID_RENDER_WINDOW = 11076, ID_SCROLL_VERTICAL = 11077, ID_SCROLL_HORIZONTAL = 11078 };

    // Zooms the 2D camera with the wheel, but never in beyond 100 mm across
    // both scrollbars nor out beyond the whole extent; the right button and
    // turning the camera do nothing.
    class InteractorStyle2D : public vtkInteractorStyleImage {
    public:
        static InteractorStyle2D* New();
        vtkTypeMacro(InteractorStyle2D, vtkInteractorStyleImage);

        void SetPanel(VisuViewPanel* panel) { panel_ = panel; }

        void OnRightButtonDown() override {}
        void OnRightButtonUp() override {}
        void OnMouseWheelForward() override;
        void OnMouseWheelBackward() override;
        void Rotate() override {}
        void Spin() override {}

    protected:
        InteractorStyle2D();

    private:
        VisuViewPanel* panel_ = nullptr;
    };

    VisuViewPanel(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize,
                  long style = wxTAB_TRAVERSAL | wxNO_BORDER | wxFULL_REPAINT_ON_RESIZE);
    ~VisuViewPanel() override;

    void CreateControls();
    // Binds the mode's renderer and interaction, tells the model which view
    // is shown, renders and updates the scrollbars. A value that is no mode
    // acts as none.
    void SetViewMode(ViewMode mode);
    ViewMode GetViewMode() const { return mode_; }
    VtkWindowMixIn* GetMixIn() const { return mixIn_.get(); }
    // Frames the 2D scene; in any other mode only re-applies the mode.
    void ResetCamera();
    void UpdateScrollbars();

    wxScrollBar* GetHorizontalScrollBar() const { return horizontal_; }
    wxScrollBar* GetVerticalScrollBar() const { return vertical_; }

    // value snapped to a whole number of steps, towards zero (mm). The
    // steps follow the unit system: 1 mm or 2.54 mm for the cursor, 5 mm or
    // 5.08 mm for the slice thickness.
    static double Snap(double value, double step);
    static double FineStep();
    static double CoarseStep();

private:
    class MixInListener : public VtkWindowMixIn::Listener {
    public:
        explicit MixInListener(VisuViewPanel& panel);
        ~MixInListener();
        void OnInteractorEvent(VtkWindowMixIn* sender, unsigned long eventId) override;
        bool IsDragging() const { return dragMode_; }

    private:
        void Press(vtkRenderWindowInteractor& interactor);
        void PickAt(int x, int y);
        // True when the display point lies on the section.
        bool PickOnSection(double display[2], int depthAxis, int otherAxis, vtkImageActor* section,
                           vtkActor* edge, vtkActor* secondEdge,
                           void (ModelBase::*moveCursor)(double, double));
        void SetEdgeWidth(double width);

        VisuViewPanel& panel_;
        vtkSmartPointer<vtkImageActorPointPlacer> imagePlacer_;
        vtkSmartPointer<vtkPolyDataPointPlacer> polyPlacer_;
        bool dragMode_ = false;
        // The buttons as the events so far left them: the pointer's state
        // now may already be that of a later event.
        bool leftDown_ = false;
        bool middleDown_ = false;
    };

    class ModelObserver : public ModelBase::IView {
    public:
        explicit ModelObserver(VisuViewPanel& view) : view_(view) {}
        void OnModelUpdated() override;
        void OnModelChanged(int changeType) override;

    private:
        VisuViewPanel& view_;
    };

    vtkRenderWindowInteractor* GetInteractor() const;
    void FollowSceneBackground();
    void OnScrollHorizontal(wxScrollEvent& event);
    void OnScrollVertical(wxScrollEvent& event);
    // Moves the camera by `distance` mm along world axis `axis`.
    void Pan(int axis, double distance);
    void ShowScrollbars(bool horizontal, bool vertical);
    void OnRenderWindowSize(wxSizeEvent& event);
    bool ShowsQuickScan() const;

    wxScrollBar* vertical_ = nullptr;
    wxScrollBar* horizontal_ = nullptr;
    ViewMode mode_ = ViewMode::disabled;
    std::unique_ptr<VtkWindowMixIn> mixIn_;
    vtkSmartPointer<InteractorStyle2D> style2D_;
    vtkSmartPointer<vtkInteractorStyle> style3D_;
    vtkSmartPointer<vtkInteractorStyle> styleIdle_;
    // What the 3D view shows while no scan is open.
    vtkSmartPointer<vtkRenderer> emptyScene_;
    std::unique_ptr<MixInListener> listener_;
    std::unique_ptr<ModelObserver> observer_;
    int horizontalPosition_ = 0;
    int verticalPosition_ = 0;

    wxDECLARE_EVENT_TABLE();
};
