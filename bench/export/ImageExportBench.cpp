// The image export of the three radar views and the 3D view at 2048 x 2048
// (one rendering of the 2D layout cut into three files, plus one of the 3D
// view) against one plain VTK off-screen rendering of the same 2D scene at
// that size written with vtkPNGWriter, in the same run. Needs an X display
// (xvfb-run -a -s "-screen 0 1920x1080x24").

#include "base/export/HeadlessViews.h"
#include "base/export/ImageFactory.h"
#include "base/model/Model.h"
#include "bench/BenchSupport.h"
#include "bench/PlainVtkPicture.h"
#include "bench/ShellCommand.h"
#include "tests/support/Paths.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vtkNew.h>
#include <vtkOutputWindow.h>
#include <vtkPNGWriter.h>
#include <wx/dir.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int size = 2048;

struct Scene {
    Scene() {
        std::filesystem::create_directories(folder / "out");
        const std::string scan = (folder / "scan.zscan").string();
        Bench::RunCommand(std::string(KD_PYTHON) + " " +
                          Bench::Quote(KdTest::SourcePath("tools/make_zscan.py")) + " scan " +
                          Bench::Quote(scan) + " --kind 8x8 --samples 256 --ascans 150");
        model.OpenScan(scan, true);
        views = std::make_unique<HeadlessViews>(model, 1024, 512, 1024, 512);
        factory = std::make_unique<ImageFactory>(&model);
    }
    ~Scene() {
        factory.reset();
        views.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("image-export-bench-" + std::to_string(::getpid()));
    Model model;
    std::unique_ptr<HeadlessViews> views;
    std::unique_ptr<ImageFactory> factory;
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

void ImageExport(benchmark::State& state) {
    Scene& scene = GetScene();
    const wxDir dir(wxString::FromUTF8((scene.folder / "out").string()));
    for (auto _ : state) {
        const bool written =
            scene.factory->ExportViews(1 | 2 | 4 | 64, dir, "bench", size, size, ImageFactory::Png);
        if (!written)
            state.SkipWithError("the export failed");
    }
}

// VTK alone: a new off-screen window sharing the live 2D window's context,
// drawing the live 2D props with its camera, read back and written as PNG.
void PlainVtkRenderAndPng(benchmark::State& state) {
    Scene& scene = GetScene();
    vtkRenderer* live = scene.model.GetRenderer2D();
    const std::string file = (scene.folder / "plain.png").string();
    for (auto _ : state) {
        Bench::PlainVtkPicture picture(live, scene.views->GetWindow2D(), size);
        vtkNew<vtkPNGWriter> writer;
        writer->SetInputConnection(picture.Grab()->GetOutputPort());
        writer->SetFileName(file.c_str());
        writer->Write();
    }
}

BENCHMARK(PlainVtkRenderAndPng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ImageExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() const {
        const double plain = TimeOf("PlainVtkRenderAndPng");
        const double ours = TimeOf("ImageExport");
        if (plain <= 0.0 || ours <= 0.0)
            return;
        std::printf("\nexport of views 1|2|4|64 at %d x %d: %.0f ms; one plain VTK rendering of the 2D scene "
                    "with vtkPNGWriter: %.0f ms; export / plain = %.2f\n",
                    size, size, ours, plain, ours / plain);
    }
};

} // namespace

int main(int argc, char** argv) {
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    return Bench::RunAndPrintRatios<RatioReporter>(argc, argv);
}
