// Off-screen rendering of a generated scan's 3D scene at 2048 x 2048 and its
// read-back, against a plain VTK off-screen window drawing the same props and
// read with vtkWindowToImageFilter, in the same run. Needs an X display
// (xvfb-run -a -s "-screen 0 1920x1080x24").
//
// The scene: the reflector scan of tools/make_reflector_scan.py processed by
// kd-tool; its main X volume as an iso-surface with its outline and a
// cross-section image actor, as the 3D view shows them.

#include "base/vis/gl/OffscreenRenderer.h"
#include "bench/BenchSupport.h"
#include "bench/PlainVtkPicture.h"
#include "bench/ShellCommand.h"
#include "tests/support/Paths.h"

#include <benchmark/benchmark.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkFlyingEdges3D.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageProperty.h>
#include <vtkNew.h>
#include <vtkOutlineFilter.h>
#include <vtkOutputWindow.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkXMLImageDataReader.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int size = 2048;

using Bench::Quote;

vtkSmartPointer<vtkImageData> ProcessedVolume() {
    const auto folder = std::filesystem::temp_directory_path() / "kd_offscreen_bench";
    std::filesystem::create_directories(folder);
    const std::string scan = (folder / "reflectors.zscan").string();
    const std::string out = (folder / "processed").string();
    Bench::RunCommand(Quote(KD_PYTHON) + " " + Quote(KdTest::SourcePath("tools/make_reflector_scan.py")) +
                      " " + Quote(scan) + " --samples 192 --ascans 120");
    Bench::RunCommand(Quote(KdTest::BuildPath(KD_TOOL)) + " process " + Quote(scan) + " " + Quote(out) +
                      " > /dev/null 2>&1");
    vtkNew<vtkXMLImageDataReader> reader;
    reader->SetFileName((out + "/X-main.vti").c_str());
    reader->Update();
    return reader->GetOutput();
}

// The live 3D view: an 800 x 600 window on the display, rendered once.
struct LiveScene {
    LiveScene() {
        vtkSmartPointer<vtkImageData> volume = ProcessedVolume();
        double range[2];
        volume->GetScalarRange(range);

        vtkNew<vtkFlyingEdges3D> surface;
        surface->SetInputData(volume);
        surface->SetValue(0, range[0] + 0.5 * (range[1] - range[0]));
        vtkNew<vtkPolyDataMapper> surfaceMapper;
        surfaceMapper->SetInputConnection(surface->GetOutputPort());
        surfaceMapper->ScalarVisibilityOff();
        vtkNew<vtkActor> surfaceActor;
        surfaceActor->SetMapper(surfaceMapper);
        surfaceActor->GetProperty()->SetColor(0.9, 0.7, 0.2);

        vtkNew<vtkOutlineFilter> outline;
        outline->SetInputData(volume);
        vtkNew<vtkPolyDataMapper> outlineMapper;
        outlineMapper->SetInputConnection(outline->GetOutputPort());
        vtkNew<vtkActor> outlineActor;
        outlineActor->SetMapper(outlineMapper);

        int extent[6];
        volume->GetExtent(extent);
        const int middle = (extent[4] + extent[5]) / 2;
        vtkNew<vtkImageActor> section;
        section->SetInputData(volume);
        section->SetDisplayExtent(extent[0], extent[1], extent[2], extent[3], middle, middle);
        section->GetProperty()->SetColorWindow(range[1] - range[0]);
        section->GetProperty()->SetColorLevel(0.5 * (range[0] + range[1]));
        section->SetOpacity(0.7);

        renderer->AddActor(surfaceActor);
        renderer->AddActor(outlineActor);
        renderer->AddViewProp(section);
        renderer->SetBackground(0.1, 0.1, 0.2);
        renderer->ResetCamera();
        renderer->GetActiveCamera()->Azimuth(30.0);
        renderer->GetActiveCamera()->Elevation(25.0);
        renderer->ResetCameraClippingRange();
        window->SetSize(800, 600);
        window->AddRenderer(renderer);
        window->Render();
    }

    vtkNew<vtkRenderWindow> window;
    vtkNew<vtkRenderer> renderer;
};

LiveScene& Scene() {
    static LiveScene scene;
    return scene;
}

// What the image export does for one picture.
void OffscreenRendererExport(benchmark::State& state) {
    LiveScene& scene = Scene();
    for (auto _ : state) {
        OffscreenRenderer offscreen(scene.window, size, size);
        offscreen.CopyScene(scene.renderer);
        offscreen.Render();
        vtkSmartPointer<vtkImageData> image = offscreen.GetImage();
        benchmark::DoNotOptimize(image->GetScalarPointer());
    }
}

// The same with VTK alone: a new off-screen window drawing the same props.
void PlainVtkExport(benchmark::State& state) {
    LiveScene& scene = Scene();
    for (auto _ : state) {
        Bench::PlainVtkPicture picture(scene.renderer, scene.window, size);
        picture.Grab()->Update();
        benchmark::DoNotOptimize(picture.Grab()->GetOutput()->GetScalarPointer());
    }
}

BENCHMARK(PlainVtkExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(OffscreenRendererExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double plain = TimeOf("PlainVtkExport");
        const double ours = TimeOf("OffscreenRendererExport");
        if (plain <= 0.0 || ours <= 0.0)
            return;
        std::printf("\n%d x %d picture of the 3D scene: OffscreenRenderer %.0f ms, plain VTK window %.0f ms; "
                    "OffscreenRenderer / plain VTK = %.2f\n",
                    size, size, ours, plain, ours / plain);
    }
};

} // namespace

int main(int argc, char** argv) {
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    return Bench::RunAndPrintRatios<RatioReporter>(argc, argv);
}
