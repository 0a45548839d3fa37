#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/Headless.h"

#include "base/model/Model.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "base/scanvol/ScanVolume.h"
#include "base/vis/ChainInput.h"
#include "base/vis/PreProcessScan.h"
#include "base/vis/PreProcessScanOut.h"
#include "base/vis/VtkWriterFile.h"
#include "common/AtomicFile.h"
#include "src/Imaging/AlgoBase.h"
#include "src/Imaging/Logger.h"

#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkNew.h>
#include <vtkXMLImageDataWriter.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

// Runs the processing chains of both scan directions over a scan file, as the
// program does when it opens one, and writes their display outputs as VTK
// image files: <axis>-main.vti (the processed volume), <axis>-raw.vti (after
// time-zero detection) and <axis>-summed.vti (the top view's source). The
// scan is opened by the program's model, which aligns, pads and places it;
// the volumes carry the model's origin and spacing, so that a point read
// from them in mm is where the program shows it.
namespace {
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

void Configure(const Options& options) {
    if (!options.config.empty() && !TPX::AlgoBase::LoadConfigFile(options.config))
        throw std::runtime_error("cannot use the processing configuration " + options.config);
    for (const auto& error : TPX::Logger::GetInstance().GetErrorList())
        std::cerr << "configuration: " << error << "\n";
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

// Writes nothing when the direction has no samples. The scan is the model's,
// aligned and padded as the model built its own volume from it.
void ProcessDirection(const Model& model, bool y, VolumeSet& volumes) {
    const HDF::Scan& scan = *model.GetCurrentScan();
    Vec3 modelSpacing;
    model.ComputeSpacing(modelSpacing);
    const HDF::VolumeSpacing spacing{modelSpacing[0], modelSpacing[1], modelSpacing[2]};
    vtkNew<vtkIntArray> firstValid;
    vtkNew<vtkIntArray> validCount;
    auto volume = y ? HDF::CreateVolumeY(scan, firstValid, validCount, spacing)
                    : HDF::CreateVolumeX(scan, firstValid, validCount, spacing);
    if (!volume)
        return;
    ChainInput::CheckVolume(*volume);
    PreProcessScan chain(y);
    chain.ReadConfig();
    chain.SetPermittivity(model.GetPermittivity());
    chain.SetSpacing(spacing.data());
    double origin[3];
    (y ? model.GetScanObjectsY() : model.GetScanObjectsX())->chain->GetOrigin(origin);
    chain.SetOrigin(origin);
    chain.SetInput(volume, firstValid, validCount);
    const std::string axis = y ? "Y" : "X";
    volumes.Write(chain.GetImageOutput(), axis + "-main.vti");
    volumes.Write(chain.GetSummedOutput().GetImageOutput(), axis + "-summed.vti");
    chain.SelectRawOutput();
    volumes.Write(chain.GetStageOutput().GetImageOutput(), axis + "-raw.vti");
}

int Run(const KdTool::Arguments& arguments) {
    const Options options = Parse(arguments);
    KdTool::HeadlessScan session(options.file, true);
    const Model& model = session.GetModel();
    // The model puts its defaults in place of unusable values; the chains
    // here refuse the file's own.
    const HDF::Scan& scan = *model.GetCurrentScan();
    ChainInput::CheckQuantities(
        {scan.sampleTime, scan.sampleDistance, scan.trackDistance, scan.permittivity});
    Configure(options);
    std::filesystem::create_directories(options.outDir);
    VolumeSet volumes(options.outDir);
    ProcessDirection(model, false, volumes);
    ProcessDirection(model, true, volumes);
    if (volumes.Empty())
        throw std::runtime_error("the scan holds no samples to process; nothing was written");
    volumes.Commit({"X-main.vti", "X-summed.vti", "X-raw.vti", "Y-main.vti", "Y-summed.vti", "Y-raw.vti"});
    if (session.StageFailed())
        throw std::runtime_error("a processing stage failed (see \"Kernel exception\" above); its volumes "
                                 "hold zeros");
    return 0;
}

const KdTool::Command::Registration registration{
    "process",
    {"FILE OUTDIR [--config kernel.cfg]", "runs both directions' processing chains and writes .vti files",
     Run}};
} // namespace
