// Opening a scan in the model, with the first update of both directions'
// chains, set against the chains alone updated on the same volumes in the
// same run. The scan is an 8x8 image scan whose B-scans the model pads and
// cuts to 168 A-scans of 512 samples, 40 B-scans per direction; what the
// model adds (reading the file, preparing the channels, placing the scene)
// should stay small against the processing.

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/scanvol/ScanVolume.h"
#include "base/vis/PreProcessScan.h"
#include "bench/BenchSupport.h"
#include "bench/model/ModelBenchScan.h"
#include "src/Imaging/vtkTPXSimpleImageToImageFilter.h"

#include <benchmark/benchmark.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkOutputWindow.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

using Bench::ModelBenchScan;

void OpenInModel(benchmark::State& state) {
    vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
    Model model;
    model.SetRenderingEnabled(false, false);
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    // Transform plans are made once per shape and process, in the first run.
    model.OpenScan(ModelBenchScan().string(), true);
    model.GetScanObjectsX()->Update();
    model.GetScanObjectsY()->Update();
    for (auto _ : state) {
        model.OpenScan(ModelBenchScan().string(), true);
        model.GetScanObjectsX()->Update();
        model.GetScanObjectsY()->Update();
    }
}

// The volumes the model builds, prepared once; each iteration hands them to
// the chains again and updates both.
void ChainsAlone(benchmark::State& state) {
    vtkTPXSimpleImageToImageFilter::globalOptions.SetEnableLogging(false);
    Model model; // opens the scan once to leave the same prepared volumes
    model.SetRenderingEnabled(false, false);
    vtkOutputWindow::GetInstance()->SetDisplayModeToNever();
    model.OpenScan(ModelBenchScan().string(), true);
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
        x.SetInput(volumeX, firstX, lengthX);
        y.SetInput(volumeY, firstY, lengthY);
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
            std::printf("open in the model %.0f ms; chains alone %.0f ms; model / chains = %.2f\n", model,
                        chains, model / chains);
        fs::remove_all(ModelBenchScan().parent_path());
    }
};
} // namespace

int main(int argc, char** argv) { return Bench::RunAndPrintRatios<RatioReporter>(argc, argv); }
