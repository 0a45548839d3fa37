// The analysis page's 2D interaction against a plain render of the same
// window, in the same run: one mouse move of a drag over the top view (the
// pick, the cursor move and the render it asks for), one step of the
// horizontal scrollbar and one notch of the mouse wheel. None may run a
// processing stage; the stage runs counted during each are printed with the
// ratios. Needs an X display
// (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "bench/BenchSupport.h"
#include "bench/model/ModelBenchScan.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"
#include "tests/support/RenderCount.h"

#include <benchmark/benchmark.h>
#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkImageActor.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

// Counts the starts of every stage of both processing chains.
class StageRuns {
public:
    StageRuns() {
        for (auto* objects :
             {Model::GetInstance()->GetScanObjectsX(), Model::GetInstance()->GetScanObjectsY()})
            for (vtkAlgorithmOutput* port :
                 {objects->chain->GetOutputPort(), objects->chain->GetStageOutputPort(),
                  objects->chain->GetSummedOutputPort()})
                Watch(port->GetProducer());
        observer_->SetClientData(&runs_);
        observer_->SetCallback(
            [](vtkObject*, unsigned long, void* runs, void*) { ++*static_cast<int*>(runs); });
        for (vtkAlgorithm* stage : stages_)
            stage->AddObserver(vtkCommand::StartEvent, observer_);
    }
    ~StageRuns() {
        for (vtkAlgorithm* stage : stages_)
            stage->RemoveObserver(observer_);
    }
    StageRuns(const StageRuns&) = delete;
    StageRuns& operator=(const StageRuns&) = delete;
    int Take() { return std::exchange(runs_, 0); }

private:
    void Watch(vtkAlgorithm* stage) {
        if (stage == nullptr || !stages_.insert(stage).second)
            return;
        for (int port = 0; port < stage->GetNumberOfInputPorts(); ++port)
            for (int i = 0; i < stage->GetNumberOfInputConnections(port); ++i)
                Watch(stage->GetInputConnection(port, i)->GetProducer());
    }

    std::set<vtkAlgorithm*> stages_;
    int runs_ = 0;
    vtkNew<vtkCallbackCommand> observer_;
};

// The page in a shown frame with the scan open in 2D, as the program has it.
struct Page {
    Page() {
        vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
        vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
        frame->SetSize(wxSize(1400, 900));
        page = new VisuPanel(frame, 11050);
        page->CreateControls();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(page, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        view = page->GetViewPanel();
        view->SetViewMode(ViewMode::view2D);
        Model::GetInstance()->OpenScan(Bench::ModelBenchScan().string(), true);
        page->ResetCamera();
        Pump();
    }
    ~Page() {
        frame->Destroy();
        Pump();
    }

    static void Pump() {
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
    }
    static vtkRenderer* Renderer() { return Model::GetInstance()->GetRenderer2D(); }
    static vtkRenderWindowInteractor* Interactor() { return Renderer()->GetRenderWindow()->GetInteractor(); }

    // The display point of a world point on the plane of the top view.
    static void DisplayOf(double y, double z, int& x, int& displayY) {
        auto* model = static_cast<Model*>(Model::GetInstance());
        Renderer()->SetWorldPoint(model->GetTopView2DActor()->GetBounds()[0], y, z, 1.0);
        Renderer()->WorldToDisplay();
        x = static_cast<int>(Renderer()->GetDisplayPoint()[0]);
        displayY = static_cast<int>(Renderer()->GetDisplayPoint()[1]);
    }

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "render view bench");
    VisuPanel* page = nullptr;
    VisuViewPanel* view = nullptr;
};

// Made by the first benchmark that runs, gone before the toolkit.
std::unique_ptr<Page> thePage;

Page& GetPage() {
    if (!thePage)
        thePage = std::make_unique<Page>();
    return *thePage;
}

// What ran during each benchmark: stage starts, and renders per iteration.
std::map<std::string, int> stageRuns;
std::map<std::string, double> rendersPerStep;

void Keep(const std::string& name, benchmark::State& state, StageRuns& runs,
          const KdTest::RenderCount& renders) {
    stageRuns[name] = runs.Take();
    rendersPerStep[name] = static_cast<double>(renders.Count()) / static_cast<double>(state.iterations());
}

void PlainRender(benchmark::State& state) {
    GetPage();
    vtkRenderWindow* window = Page::Renderer()->GetRenderWindow();
    StageRuns runs;
    KdTest::RenderCount renders(window);
    for (auto _ : state)
        window->Render();
    Keep("PlainRender", state, runs, renders);
}

// Moves across the top view and back, one A-scan spacing or more a step.
void DragOverTheTopView(benchmark::State& state) {
    GetPage();
    auto* model = static_cast<Model*>(Model::GetInstance());
    const double* bounds = model->GetTopView2DActor()->GetBounds();
    const double z = 0.5 * (bounds[4] + bounds[5]);
    vtkRenderWindowInteractor* interactor = Page::Interactor();
    int first = 0;
    int last = 0;
    int y = 0;
    Page::DisplayOf(bounds[2] + 0.1 * (bounds[3] - bounds[2]), z, first, y);
    Page::DisplayOf(bounds[2] + 0.9 * (bounds[3] - bounds[2]), z, last, y);
    int x = first;
    interactor->SetEventInformation(x, y, 0, 0);
    interactor->InvokeEvent(vtkCommand::LeftButtonPressEvent);
    StageRuns runs;
    KdTest::RenderCount renders(Page::Renderer()->GetRenderWindow());
    int step = 3;
    for (auto _ : state) {
        x += step;
        if (x >= last || x <= first)
            step = -step;
        interactor->SetEventInformation(x, y, 0, 0);
        // The cursor move renders the model's windows itself.
        interactor->InvokeEvent(vtkCommand::MouseMoveEvent);
    }
    Keep("DragOverTheTopView", state, runs, renders);
    interactor->InvokeEvent(vtkCommand::LeftButtonReleaseEvent);
}

// One step of the horizontal scrollbar back and forth, zoomed in so that
// the bar is shown.
void ScrollStep(benchmark::State& state) {
    Page& shown = GetPage();
    vtkCamera* camera = Page::Renderer()->GetActiveCamera();
    shown.page->ResetCamera();
    camera->SetParallelScale(camera->GetParallelScale() / 4.0);
    shown.view->UpdateScrollbars();
    wxScrollBar* bar = shown.view->GetHorizontalScrollBar();
    if (!bar->IsShown()) {
        state.SkipWithError("the horizontal scrollbar is hidden");
        return;
    }
    StageRuns runs;
    KdTest::RenderCount renders(Page::Renderer()->GetRenderWindow());
    wxWindow* window = shown.view->GetMixIn()->GetWindow();
    int position = bar->GetThumbPosition();
    int step = 1;
    for (auto _ : state) {
        if (position + step < 0 || position + step > bar->GetRange() - bar->GetThumbSize())
            step = -step;
        position += step;
        bar->SetThumbPosition(position);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, VisuViewPanel::ID_SCROLL_HORIZONTAL, position,
                            wxHORIZONTAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
        // The view asks for a repaint; it is drawn here and now.
        window->Update();
    }
    Keep("ScrollStep", state, runs, renders);
}

// One notch of the wheel over the middle of the view, in and out in turn,
// with the paint it asks for drawn at once.
void WheelZoomStep(benchmark::State& state) {
    Page& shown = GetPage();
    shown.page->ResetCamera();
    shown.view->UpdateScrollbars();
    vtkRenderWindowInteractor* interactor = Page::Interactor();
    const int* size = Page::Renderer()->GetRenderWindow()->GetSize();
    interactor->SetEventInformation(size[0] / 2, size[1] / 2, 0, 0);
    wxWindow* window = shown.view->GetMixIn()->GetWindow();
    window->Update();
    StageRuns runs;
    KdTest::RenderCount renders(Page::Renderer()->GetRenderWindow());
    bool in = false;
    for (auto _ : state) {
        in = !in;
        interactor->InvokeEvent(in ? vtkCommand::MouseWheelForwardEvent
                                   : vtkCommand::MouseWheelBackwardEvent);
        window->Update();
    }
    Keep("WheelZoomStep", state, runs, renders);
}

BENCHMARK(PlainRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(DragOverTheTopView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ScrollStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(WheelZoomStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() {
        const double plain = TimeOf("PlainRender");
        if (plain > 0.0)
            for (const char* name : {"DragOverTheTopView", "ScrollStep", "WheelZoomStep"})
                std::printf("%s / plain render = %.2f (renders per step %.2f, stage runs %d)\n", name,
                            TimeOf(name) / plain, rendersPerStep[name], stageRuns[name]);
    }
};

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    wxTheApp->CallOnInit();
    const int result = Bench::RunAndPrintRatios<RatioReporter>(argc, argv);
    thePage.reset();
    Model::DeleteInstance();
    wxEntryCleanup();
    std::filesystem::remove_all(Bench::ModelBenchScan().parent_path());
    return result;
}
