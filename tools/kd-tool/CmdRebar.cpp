/*
 * Loads a rebar-scanner file into the one shared kernel and writes the outputs asked for. Parse
 * turns the arguments into Options, Run loads the file up to twice, once in full and once for
 * information only, and SavePicture and the XML writer take their data from whatever the kernel
 * holds at that moment. The order of the steps therefore matters: analysis comes before the
 * picture and document, and the preview load comes last. Wrong usage gives exit code 2, a failed
 * load or write 1.
 */
#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/InputFile.h"

#include "base/project/Mr50Kernel.h"
#include "rebar/display/GreyBitmap.h"
#include "rebar/kernel/IActiveImageScanModel.h"
#include "rebar/kernel/IActiveModel.h"
#include "rebar/xml/RZWriterXML.h"

#include <iostream>
#include <optional>

// Loads a rebar-scanner file through the kernel with the module set of its
// kind, optionally runs the full analysis, and writes the display picture,
// the information-only preview and the document.
namespace {

// The full-analysis commands of image and of quick scans.
constexpr std::int32_t kImageFullAnalysis = 1;
constexpr std::int32_t kQuickAnalysis = 14;
constexpr std::int32_t kActualizeDrawing = 9;

// An empty optional means that the output was not asked for.
struct Options {
    std::string file;
    bool full = false;
    std::optional<std::string> bmp;
    std::optional<std::string> preview;
    std::optional<std::string> xml;
};

// Reports wrong usage by an empty result, not by an exception, so that Run can choose the exit
// code. An option whose value is missing fails its hasValue test and ends in the same last branch
// as an unknown one.
std::optional<Options> Parse(const KdTool::Arguments& arguments) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    Options options;
    options.file = arguments[0];
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (option == "--full") {
            options.full = true;
        } else if (option == "--bmp" && hasValue) {
            options.bmp = arguments[++i];
        } else if (option == "--preview" && hasValue) {
            options.preview = arguments[++i];
        } else if (option == "--xml" && hasValue) {
            options.xml = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// A null model is not dereferenced but passed on as a null handle.
bool SavePicture(MIREL::IActiveModel* model, const std::string& path) {
    const MIREL::GreyBitmap* picture =
        MIREL::GreyBitmap::FromHandle(model ? model->GetDisplayBitmap() : nullptr);
    if (!picture) {
        std::cerr << "rebar: the file has no picture\n";
        return false;
    }
    if (!picture->SaveBmp(path)) {
        std::cerr << "rebar: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Success is read from the kernel's state after the call: a file must be loaded and a model
// active. After true, callers may therefore use GetActiveModel without a null check.
bool Load(Mr50Kernel& kernel, const std::string& file, bool infoOnly) {
    kernel.LoadFile(file.c_str(), infoOnly);
    if (!kernel.IsLoaded() || !kernel.GetActiveModel()) {
        std::cerr << "rebar: cannot load the rebar-scanner file " << file << "\n";
        return false;
    }
    return true;
}

int Run(const KdTool::Arguments& arguments) {
    const std::optional<Options> options = Parse(arguments);
    if (!options) {
        std::cerr
            << "usage: kd-tool rebar FILE [--full] [--bmp OUT.bmp] [--preview OUT.bmp] [--xml OUT.xml]\n";
        return 2;
    }
    KdTool::RequireRegularFile(options->file);
    Mr50Kernel& kernel = Mr50Kernel::Instance();
    kernel.CreateDefaultModules();
    // Nothing of this run is written back into the file.
    kernel.DisableSaving();
    // Only --preview on its own skips the full load. With no options at all the file is still
    // loaded in full, which makes the bare command a test of whether it loads.
    const bool fullLoad = options->full || options->bmp || options->xml || !options->preview;
    if (fullLoad) {
        if (!Load(kernel, options->file, false)) {
            return 1;
        }
        if (options->full) {
            // The loaded model's type decides which analysis command fits, so this has to follow
            // the load; a model that is not an image scan is handled as a quick scan.
            const bool image =
                dynamic_cast<MIREL::IActiveImageScanModel*>(kernel.GetActiveModel()) != nullptr;
            kernel.ExecuteCommand(image ? kImageFullAnalysis : kQuickAnalysis);
            // Processed and drawn again, so that the picture shows the results.
            kernel.ExecuteCommand(kActualizeDrawing);
        }
        if (options->bmp && !SavePicture(kernel.GetActiveModel(), *options->bmp)) {
            return 1;
        }
        if (options->xml && !MIREL::RZWriterXML(kernel.GetDataHolder()).Write(*options->xml)) {
            std::cerr << "rebar: cannot write " << *options->xml << "\n";
            return 1;
        }
    }
    // This load goes into the same kernel as the full one, so the picture and document above must
    // already have been written from it.
    if (options->preview) {
        if (!Load(kernel, options->file, true) || !SavePicture(kernel.GetActiveModel(), *options->preview)) {
            return 1;
        }
    }
    kernel.Close();
    return 0;
}

const KdTool::Command::Registration registration{
    "rebar",
    {"FILE [--full] [--bmp OUT.bmp] [--preview OUT.bmp] [--xml OUT.xml]",
     "loads a rebar-scanner file with its module set, optionally analyses it in full, and writes its "
     "picture, "
     "preview (8-bit BMP) and document (XML)",
     Run}};
} // namespace
