// The sliders of the processing and visualization pages on a full-size 8x8
// image scan (the model benchmarks' scan: 168 A-scans of 512 samples, the
// most the model's volumes hold at that depth), in a
// real frame holding the analysis page on the X display
// (xvfb-run -a -s "-screen 0 1920x1080x24"). Each figure is a ratio to a
// measurement of the same run:
// - the final permittivity change (release of the thumb, then the render)
//   against a full re-run of both chains with the same render, set beside
//   the share of a full re-run that the stages the permittivity feeds take;
// - one step of the X, Y or Z (depth slice) slider while it is dragged,
//   with every render it leads to (those it draws itself and the paints it
//   asks for), against a plain render of the same window; the renders per
//   step are printed beside.
// The processing stages' executions are counted throughout: dragging the
// permittivity thumb and the crosshair sliders must run none.

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/vis/PreProcessScan.h"
#include "bench/BenchSupport.h"
#include "bench/model/ModelBenchScan.h"
#include "pc/workspace/PropertiesParam.h"
#include "pc/workspace/PropertiesVisualization.h"
#include "pc/workspace/VisuControls.h"
#include "pc/workspace/VisuPanel.h"
#include "pc/workspace/VisuViewPanel.h"
#include "pc/wx/SliderCtrlDbl.h"
#include "pc/wx/VtkWindowMixIn.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"
#include "tests/support/RenderCount.h"

#include <benchmark/benchmark.h>
#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_arc.h>
#include <wx/imagpng.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Handles what the X server and the toolkit have queued, as the program's
// idle time would.
void Pump() {
    std::unique_ptr<wxEventLoopBase> loop;
    std::optional<wxEventLoopActivator> active;
    if (wxEventLoopBase::GetActive() == nullptr) {
        loop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        active.emplace(loop.get());
    }
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

// Every processing stage of both directions' chains, found upstream of the
// chains' three outputs, with how often each ran and for how long.
class StageLog {
public:
    explicit StageLog(ModelBase& model) {
        command_->SetClientData(this);
        command_->SetCallback(&StageLog::OnEvent);
        for (ModelBase::ScanObjects* objects : {model.GetScanObjectsX(), model.GetScanObjectsY()}) {
            PreProcessScan& chain = *objects->chain;
            for (vtkAlgorithmOutput* port :
                 {chain.GetOutputPort(), chain.GetStageOutputPort(), chain.GetSummedOutputPort()})
                Collect(port->GetProducer());
        }
        for (vtkAlgorithm* stage : stages_) {
            stage->AddObserver(vtkCommand::StartEvent, command_);
            stage->AddObserver(vtkCommand::EndEvent, command_);
        }
    }
    ~StageLog() {
        for (vtkAlgorithm* stage : stages_)
            stage->RemoveObserver(command_);
    }
    StageLog(const StageLog&) = delete;
    StageLog& operator=(const StageLog&) = delete;

    long Executions() const {
        long total = 0;
        for (const auto& [stage, count] : counts_)
            total += count;
        return total;
    }
    // The stages that ran since the last Clear.
    std::set<vtkAlgorithm*> Ran() const {
        std::set<vtkAlgorithm*> ran;
        for (const auto& [stage, count] : counts_)
            if (count > 0)
                ran.insert(stage);
        return ran;
    }
    double SecondsOf(const std::set<vtkAlgorithm*>& stages) const {
        double seconds = 0.0;
        for (vtkAlgorithm* stage : stages)
            if (const auto found = seconds_.find(stage); found != seconds_.end())
                seconds += found->second;
        return seconds;
    }
    void Clear() {
        counts_.clear();
        seconds_.clear();
    }

private:
    void Collect(vtkAlgorithm* stage) {
        if (!stage || !stages_.insert(stage).second)
            return;
        for (int port = 0; port < stage->GetNumberOfInputPorts(); ++port)
            for (int connection = 0; connection < stage->GetNumberOfInputConnections(port); ++connection)
                if (vtkAlgorithmOutput* input = stage->GetInputConnection(port, connection))
                    Collect(input->GetProducer());
    }

    static void OnEvent(vtkObject* caller, unsigned long eventId, void* self, void* /*data*/) {
        auto& log = *static_cast<StageLog*>(self);
        auto* stage = static_cast<vtkAlgorithm*>(caller);
        if (eventId == vtkCommand::StartEvent) {
            ++log.counts_[stage];
            log.started_[stage] = Clock::now();
        } else if (const auto found = log.started_.find(stage); found != log.started_.end()) {
            log.seconds_[stage] += std::chrono::duration<double>(Clock::now() - found->second).count();
        }
    }

    vtkNew<vtkCallbackCommand> command_;
    std::set<vtkAlgorithm*> stages_;
    std::map<vtkAlgorithm*, long> counts_;
    std::map<vtkAlgorithm*, Clock::time_point> started_;
    std::map<vtkAlgorithm*, double> seconds_;
};

// The analysis page in a shown frame with the scan open in 2D.
class Scene {
public:
    Scene() {
        const std::string scan = Bench::ModelBenchScan().string();
        frame_ = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1400, 900));
        panel_ = new VisuPanel(frame_, 11050);
        panel_->CreateControls();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel_, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        frame_->Layout();
        panel_->GetViewPanel()->SetViewMode(ViewMode::view2D);
        Pump();
        {
            auto changes = Model::GetInstance()->GuardChanges();
            Model::GetInstance()->OpenScan(scan, true);
        }
        Render();
        Pump();
        stages_ = std::make_unique<StageLog>(*Model::GetInstance());
    }
    ~Scene() {
        stages_.reset();
        frame_->Destroy();
        Pump();
        Model::DeleteInstance();
        std::filesystem::remove_all(Bench::ModelBenchScan().parent_path());
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Synchronous, where the mix-in only asks the toolkit for a paint.
    void Render() const { Window()->Render(); }
    // The paints the program asked for, drawn here and now.
    void Paint() const { panel_->GetViewPanel()->GetMixIn()->GetWindow()->Update(); }
    vtkRenderWindow* Window() const {
        return panel_->GetViewPanel()->GetMixIn()->GetRenderer()->GetRenderWindow();
    }
    StageLog& Stages() const { return *stages_; }

    // A change of the slider as its own drag or release reports it.
    void Slide(int pageId, int sliderId, double value, bool final) const {
        wxWindow* page = panel_->GetSideBar()->FindWindow(pageId);
        auto* slider = wxDynamicCast(page->FindWindow(sliderId), wxSliderCtrlDbl);
        slider->SetValue(value);
        wxCommandEvent event(wxEVT_COMMAND_SLIDER_UPDATED, sliderId);
        event.SetEventObject(slider);
        event.SetExtraLong(final ? 1 : 0);
        slider->GetEventHandler()->ProcessEvent(event);
    }

private:
    wxFrame* frame_ = nullptr;
    VisuPanel* panel_ = nullptr;
    std::unique_ptr<StageLog> stages_;
};

std::unique_ptr<Scene> scene;

// Stage executions seen where none may run, by benchmark.
std::map<std::string, long> strayExecutions;
// Renders of the view's window per step, by benchmark.
std::map<std::string, double> rendersPerStep;

// The renders a window started per iteration of the state.
double PerStep(const KdTest::RenderCount& renders, const benchmark::State& state) {
    return static_cast<double>(renders.Count()) /
           static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void FullRerun(benchmark::State& state) {
    for (auto _ : state) {
        Model::GetInstance()->UpdateAll();
        scene->Render();
    }
}

void PermittivityFinal(benchmark::State& state) {
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        scene->Slide(PropertiesParam::ID, PropertiesParam::ID_PERMITTIVITY, flip ? 6.5 : 6.3, true);
        scene->Render();
    }
}

// The stages the permittivity feeds, timed within a full re-run: their share of it.
double PermittivityShare() {
    StageLog& stages = scene->Stages();
    stages.Clear();
    scene->Slide(PropertiesParam::ID, PropertiesParam::ID_PERMITTIVITY, 7.0, true);
    scene->Render();
    const std::set<vtkAlgorithm*> fed = stages.Ran();
    stages.Clear();
    const auto start = Clock::now();
    Model::GetInstance()->UpdateAll();
    scene->Render();
    const double full = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("the permittivity feeds %zu of the stages\n", fed.size());
    return stages.SecondsOf(fed) / full;
}

void PermittivityDragged(benchmark::State& state) {
    const long before = scene->Stages().Executions();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        scene->Slide(PropertiesParam::ID, PropertiesParam::ID_PERMITTIVITY, flip ? 8.0 : 9.0, false);
        scene->Render();
    }
    strayExecutions["PermittivityDragged"] = scene->Stages().Executions() - before;
}

void PlainRender(benchmark::State& state) {
    for (auto _ : state)
        scene->Render();
}

// Argument: the slider, 0 X, 1 Y, 2 Z.
void CrosshairDragged(benchmark::State& state) {
    const int ids[] = {PropertiesVisualization::ID_X, PropertiesVisualization::ID_Y,
                       PropertiesVisualization::ID_Z};
    const int id = ids[state.range(0)];
    const std::string name = "CrosshairDragged/" + std::to_string(state.range(0));
    scene->Paint();
    const long before = scene->Stages().Executions();
    const KdTest::RenderCount renders(scene->Window());
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        scene->Slide(PropertiesVisualization::ID, id, flip ? 40.0 : 60.0, false);
        scene->Paint();
    }
    strayExecutions[name] = scene->Stages().Executions() - before;
    rendersPerStep[name] = PerStep(renders, state);
}

BENCHMARK(FullRerun)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PermittivityFinal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PermittivityDragged)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(PlainRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(CrosshairDragged)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() {
        const double full = TimeOf("FullRerun");
        if (full > 0.0 && TimeOf("PermittivityFinal") > 0.0) {
            const double permittivityShare = PermittivityShare();
            std::printf("final permittivity change / full re-run = %.2f (share of the stages it feeds %.2f, "
                        "goal at most %.2f)\n",
                        TimeOf("PermittivityFinal") / full, permittivityShare, permittivityShare + 0.10);
        }
        const double render = TimeOf("PlainRender");
        const char* axes[] = {"X", "Y", "Z (depth slice)"};
        for (int axis = 0; axis < 3; ++axis) {
            const std::string name = "CrosshairDragged/" + std::to_string(axis);
            const double step = TimeOf(name);
            if (render > 0.0 && step > 0.0)
                std::printf("%s slider step while dragged / plain render = %.2f (renders per step %.2f, goal "
                            "at most 1.5)\n",
                            axes[axis], step / render, rendersPerStep[name]);
        }
        for (const auto& [name, count] : strayExecutions)
            std::printf("%s: %ld processing stage executions (goal 0)\n", name.c_str(), count);
    }
};

} // namespace

int main(int argc, char** argv) {
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxImage::AddHandler(new wxPNGHandler);
    vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    scene = std::make_unique<Scene>();
    const int result = Bench::RunAndPrintRatios<RatioReporter>(argc, argv);
    scene.reset();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
