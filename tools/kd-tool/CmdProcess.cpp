#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/StderrVtkOut.h"

#include "base/scan/Scan.h"
#include "base/scanvol/ScanVolume.h"
#include "base/vis/ChainInput.h"
#include "base/vis/GlobalSampling.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"
#include "base/vis/VtiFile.h"
#include "common/Log.h"
#include "common/LogWriter.h"
#include "src/Imaging/AlgoBase.h"
#include "src/Imaging/Logger.h"

#include <json/json.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkNew.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>

// Runs the processing chains of both scan directions over a scan file, as the
// program does when it opens one, and writes their display outputs as VTK
// image files: <axis>-main.vti (the processed volume), <axis>-raw.vti (after
// time-zero detection) and <axis>-summed.vti (the top view's source).
namespace {
// Records of the pipelines go to standard error, so that a failed stage shows.
class StderrWriter : public Log::Writer {
public:
    void Clear() override {}
    bool IsReady() const override { return true; }

protected:
    void Write(const Log::Msg& msg) override { Log::FormatLine(std::cerr, msg); }
};

// Depth per sample in mm: half the two-way travel in one sample time.
double DepthSpacing(float sampleTimePs, float permittivity) {
    const float root = std::sqrt(permittivity);
    return sampleTimePs * 500.0 * 1e-12 * 299792458.0 / root;
}

struct Options {
    std::string file;
    std::filesystem::path outDir;
    std::string config;
};

Options Parse(const KdTool::Arguments& arguments) {
    const char* usage = "usage: process FILE OUTDIR [--config kernel.cfg]";
    Options options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--config") {
            if (i + 1 >= arguments.size())
                throw std::invalid_argument(usage);
            options.config = arguments[++i];
        } else {
            positional.push_back(arguments[i]);
        }
    }
    if (positional.size() != 2)
        throw std::invalid_argument(usage);
    options.file = positional[0];
    options.outDir = positional[1];
    return options;
}

void Configure(const Options& options, const HDF::Scan& scan) {
    if (!options.config.empty() && !TPX::AlgoBase::LoadConfigFile(options.config))
        throw std::runtime_error("cannot use the processing configuration " + options.config);
    for (const auto& error : TPX::Logger::GetInstance().GetErrorList())
        std::cerr << "configuration: " << error << "\n";
    const Json::Value calibration = scan.GetCalibration();
    if (!calibration.isNull())
        TPX::AlgoBase::SetCalibrationString(Json::FastWriter().write(calibration));
    SetGlobalSampleTime(scan.sampleTime);
    SetGlobalSampleDistance(scan.sampleDistance);
}

void WriteOutput(vtkImageData* image, const std::filesystem::path& path) {
    WriteVtiFile(image, path.string());
    int dims[3];
    image->GetDimensions(dims);
    std::cout << path.string() << " " << dims[0] << "x" << dims[1] << "x" << dims[2] << "\n";
}

// False when the direction has no samples.
bool ProcessDirection(const HDF::Scan& scan, bool y, const HDF::VolumeSpacing& spacing,
                      const std::filesystem::path& outDir) {
    vtkNew<vtkIntArray> firstValid;
    vtkNew<vtkIntArray> validCount;
    auto volume = y ? HDF::CreateVolumeY(scan, firstValid, validCount, spacing)
                    : HDF::CreateVolumeX(scan, firstValid, validCount, spacing);
    if (!volume)
        return false;
    ChainInput::CheckVolume(*volume);
    PreProcessScan chain(y);
    chain.ReadConfig();
    chain.SetPermittivity(scan.permittivity);
    chain.SetSpacing(spacing.data());
    chain.SetOrigin(0.0, 0.0, 0.0);
    chain.SetInput(volume, firstValid, validCount);
    const std::string axis = y ? "Y" : "X";
    WriteOutput(chain.GetImageOutput(), outDir / (axis + "-main.vti"));
    WriteOutput(chain.GetSummedOutput().GetImageOutput(), outDir / (axis + "-summed.vti"));
    chain.SelectRawOutput();
    WriteOutput(chain.GetStageOutput().GetImageOutput(), outDir / (axis + "-raw.vti"));
    return true;
}

int Run(const KdTool::Arguments& arguments) {
    const Options options = Parse(arguments);
    Log::RegisterLevels();
    Log::SetWriter(std::make_shared<StderrWriter>(), false);
    vtkNew<KdTool::StderrVtkOut> output;
    vtkOutputWindow::SetInstance(output);

    HDF::Scan scan;
    scan.Open(options.file, false, false);
    ChainInput::CheckQuantities(
        {scan.sampleTime, scan.sampleDistance, scan.trackDistance, scan.permittivity});
    Configure(options, scan);
    std::filesystem::create_directories(options.outDir);
    const HDF::VolumeSpacing spacing{DepthSpacing(scan.sampleTime, scan.permittivity), scan.sampleDistance,
                                     scan.trackDistance};
    const bool wroteX = ProcessDirection(scan, false, spacing, options.outDir);
    const bool wroteY = ProcessDirection(scan, true, spacing, options.outDir);
    vtkOutputWindow::SetInstance(nullptr);
    if (!wroteX && !wroteY)
        throw std::runtime_error("the scan holds no samples to process; nothing was written");
    if (output->StageFailed())
        throw std::runtime_error("a processing stage failed (see \"Kernel exception\" above); its volumes "
                                 "hold zeros");
    return 0;
}

const KdTool::Command::Registration registration{
    "process",
    {"FILE OUTDIR [--config kernel.cfg]", "runs both directions' processing chains and writes .vti files",
     Run}};
} // namespace
