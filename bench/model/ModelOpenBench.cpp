// Opening a scan in the model and drawing all its views for the first time,
// set against the chains alone updated on the same volumes in the same run.
// The scan is an 8x8 image scan at the reader's cap: 280 recorded A-scans of
// 512 samples per B-scan, which the model keeps at 1440 mm / 5.14 mm = 280
// after aligning, padding and cutting, 40 B-scans per direction. What the
// model adds (reading the file, preparing the channels, placing and drawing
// the scene) should stay small against the processing. Needs an X display.

#include "base/export/HeadlessViews.h"
#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/scanvol/ScanVolume.h"
#include "base/vis/PreProcessScan.h"
#include "bench/BenchSupport.h"
#include "bench/ShellCommand.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"
#include "tests/support/Paths.h"
#include "tests/support/RenderCount.h"

#include <benchmark/benchmark.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkOutputWindow.h>
#include <vtkRenderWindow.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Written once per process.
const fs::path& CapScan() {
    static const fs::path path = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("model-open-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const fs::path file = folder / "scan.zscan";
        Bench::RunCommand(std::string(KD_PYTHON) + " " +
                          Bench::Quote(KdTest::SourcePath("tools/make_zscan.py")) + " scan " +
                          Bench::Quote(file.string()) +
                          " --kind 8x8 --samples 512 --ascans 280 --sample-time 50 --sample-distance 5.14");
        return file;
    }();
    return path;
}

void Quiet() {
    vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
}

// The program's views are about this size on a desktop.
constexpr int ViewWidth = 1024;
constexpr int ViewHeight = 768;

// The open ends in a drawing of both views; one it left undrawn is drawn
// here, and a drawing is not counted twice.
void OpenAndDraw(Model& model, const HeadlessViews& views) {
    const KdTest::RenderCount drawings2D(views.GetWindow2D()), drawings3D(views.GetWindow3D());
    model.OpenScan(CapScan().string(), true);
    if (drawings2D.Count() == 0)
        views.GetWindow2D()->Render();
    if (drawings3D.Count() == 0)
        views.GetWindow3D()->Render();
}

void OpenInModel(benchmark::State& state) {
    Quiet();
    Model model;
    const HeadlessViews views(model, ViewWidth, ViewHeight, ViewWidth, ViewHeight);
    // Transform plans are made once per shape and process, in the first run.
    OpenAndDraw(model, views);
    for (auto _ : state)
        OpenAndDraw(model, views);
}

// The volumes the model builds, prepared once; each iteration runs both
// chains once over them, every stage marked out of date.
void ChainsAlone(benchmark::State& state) {
    Quiet();
    Model model; // opens the scan once to leave the same prepared volumes
    model.SetRenderingEnabled(false, false);
    model.OpenScan(CapScan().string(), true);
    HDF::Scan& scan = *model.GetCurrentScan();
    Vec3 spacing;
    model.ComputeSpacing(spacing);
    const HDF::VolumeSpacing volumeSpacing{spacing[0], spacing[1], spacing[2]};
    auto firstX = vtkSmartPointer<vtkIntArray>::New(), lengthX = vtkSmartPointer<vtkIntArray>::New();
    auto firstY = vtkSmartPointer<vtkIntArray>::New(), lengthY = vtkSmartPointer<vtkIntArray>::New();
    auto volumeX = HDF::CreateVolumeX(scan, firstX, lengthX, volumeSpacing);
    auto volumeY = HDF::CreateVolumeY(scan, firstY, lengthY, volumeSpacing);
    PreProcessScan x(false), y(true);
    x.SetSpacing(spacing.data());
    y.SetSpacing(spacing.data());
    x.SetInput(volumeX, firstX, lengthX);
    y.SetInput(volumeY, firstY, lengthY);
    x.Update();
    y.Update();
    for (auto _ : state) {
        x.Modified();
        y.Modified();
        x.Update();
        y.Update();
    }
}

BENCHMARK(ChainsAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(OpenInModel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public Bench::TimesReporter {
public:
    void PrintRatios() {
        const double chains = TimeOf("ChainsAlone");
        const double model = TimeOf("OpenInModel");
        if (chains > 0.0 && model > 0.0)
            std::printf("open and first drawing in the model %.0f ms; one chain pass %.0f ms; "
                        "model / one chain pass = %.2f\n",
                        model, chains, model / chains);
        fs::remove_all(CapScan().parent_path());
    }
};
} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
