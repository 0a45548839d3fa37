#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/StderrVtkOut.h"

#include "base/scan/Scan.h"
#include "base/scanvol/ScanVolume.h"
#include "base/vis/ChainInput.h"
#include "base/vis/GlobalSampling.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"
#include "base/vis/VtkWriterFile.h"
#include "common/AtomicFile.h"
#include "common/Log.h"
#include "common/LogWriter.h"
#include "src/Imaging/AlgoBase.h"
#include "src/Imaging/Logger.h"

#include <json/json.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkXMLImageDataWriter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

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

// The volumes of one run. Each is written beside its target, and all take
// their names only once every one is written, so that a run that fails
// midway (a disk filling up) leaves the former run's set as it was; volumes
// of the former run that this one does not make are removed with the commit.
class VolumeSet {
public:
    explicit VolumeSet(std::filesystem::path outDir) : outDir_(std::move(outDir)) {}

    // Throws std::runtime_error when the volume cannot be written.
    void Write(vtkImageData* image, const std::string& name) {
        auto file = std::make_unique<AtomicFile>(outDir_ / name);
        if (!file->IsOpen())
            throw std::runtime_error(file->Error());
        vtkNew<vtkXMLImageDataWriter> writer;
        writer->SetInputData(image);
        writer->SetDataModeToBinary();
        writer->SetFileName(file->Path().c_str());
        writer->Write();
        if (const std::string error = VtkWriterError(writer->GetErrorCode()); !error.empty())
            throw std::runtime_error("Cannot write \"" + file->Target().string() + "\": " + error);
        // Six open files are no burden, but nothing is left to write through them.
        if (!file->Close())
            throw std::runtime_error(file->Error());
        int dims[3];
        image->GetDimensions(dims);
        volumes_.push_back({std::move(file), dims[0], dims[1], dims[2]});
    }

    bool Empty() const { return volumes_.empty(); }

    // Throws std::runtime_error when a volume cannot take its name.
    void Commit(std::initializer_list<const char*> allNames) {
        for (Volume& volume : volumes_) {
            if (!volume.file->CommitWrittenByName(std::string()))
                throw std::runtime_error(volume.file->Error());
            std::cout << volume.file->Target().string() << " " << volume.x << "x" << volume.y << "x"
                      << volume.z << "\n";
        }
        for (const char* name : allNames) {
            const std::filesystem::path path = outDir_ / name;
            const bool made = std::any_of(volumes_.begin(), volumes_.end(), [&](const Volume& volume) {
                return volume.file->Target() == path;
            });
            std::error_code error;
            if (!made && !std::filesystem::remove(path, error) && error)
                throw std::runtime_error("Cannot remove \"" + path.string() + "\": " + error.message());
        }
    }

private:
    struct Volume {
        std::unique_ptr<AtomicFile> file;
        int x, y, z;
    };
    std::filesystem::path outDir_;
    std::vector<Volume> volumes_;
};

// Writes nothing when the direction has no samples.
void ProcessDirection(const HDF::Scan& scan, bool y, const HDF::VolumeSpacing& spacing, VolumeSet& volumes) {
    vtkNew<vtkIntArray> firstValid;
    vtkNew<vtkIntArray> validCount;
    auto volume = y ? HDF::CreateVolumeY(scan, firstValid, validCount, spacing)
                    : HDF::CreateVolumeX(scan, firstValid, validCount, spacing);
    if (!volume)
        return;
    ChainInput::CheckVolume(*volume);
    PreProcessScan chain(y);
    chain.ReadConfig();
    chain.SetPermittivity(scan.permittivity);
    chain.SetSpacing(spacing.data());
    chain.SetOrigin(0.0, 0.0, 0.0);
    chain.SetInput(volume, firstValid, validCount);
    const std::string axis = y ? "Y" : "X";
    volumes.Write(chain.GetImageOutput(), axis + "-main.vti");
    volumes.Write(chain.GetSummedOutput().GetImageOutput(), axis + "-summed.vti");
    chain.SelectRawOutput();
    volumes.Write(chain.GetStageOutput().GetImageOutput(), axis + "-raw.vti");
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
    VolumeSet volumes(options.outDir);
    ProcessDirection(scan, false, spacing, volumes);
    ProcessDirection(scan, true, spacing, volumes);
    vtkOutputWindow::SetInstance(nullptr);
    if (volumes.Empty())
        throw std::runtime_error("the scan holds no samples to process; nothing was written");
    volumes.Commit({"X-main.vti", "X-summed.vti", "X-raw.vti", "Y-main.vti", "Y-summed.vti", "Y-raw.vti"});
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
