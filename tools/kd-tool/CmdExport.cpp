#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/Headless.h"

#include "base/export/HeadlessViews.h"
#include "base/export/ImageFactory.h"
#include "common/AppModules.h"

#include <wx/init.h>
#include <wx/translation.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>

// Opens a scan in the model, gives its renderers off-screen windows on the X
// display, exports views as image files the way the image export does and
// prints the files written.
namespace {

// The program's views are about this size on a desktop.
constexpr int windowWidth = 1024;
constexpr int windowHeight = 512;

int ParseInt(const std::string& text, const std::string& what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("not a number for " + what + ": " + text);
    return value;
}

int ParseType(const std::string& text) {
    const std::map<std::string, int> types = {
        {"png", ImageFactory::Png}, {"jpg", ImageFactory::Jpeg}, {"bmp", ImageFactory::Bmp}};
    const auto found = types.find(text);
    if (found == types.end())
        throw std::invalid_argument("unknown image type: " + text);
    return found->second;
}

void ParseSize(const std::string& text, ImageFactory::ExportSettings& settings) {
    const auto x = text.find('x');
    if (x == std::string::npos)
        throw std::invalid_argument("size is WIDTHxHEIGHT: " + text);
    settings.width = ParseInt(text.substr(0, x), "--size");
    settings.height = ParseInt(text.substr(x + 1), "--size");
}

ImageFactory::ExportSettings ParseSettings(const KdTool::Arguments& arguments) {
    const std::string usage = "usage: export FILE OUTDIR [--views N] [--type png|jpg|bmp] [--size WxH] "
                              "[--base NAME]";
    if (arguments.size() < 2 || arguments.size() % 2 != 0)
        throw std::invalid_argument(usage);
    ImageFactory::ExportSettings settings;
    settings.views = ImageFactory::CrossSectionX | ImageFactory::CrossSectionY | ImageFactory::TopView |
                     ImageFactory::EMSensor | ImageFactory::Current2D | ImageFactory::Current3D;
    settings.folder = wxString::FromUTF8(arguments[1]);
    settings.width = 2048;
    settings.height = 2048;
    for (std::size_t i = 2; i < arguments.size(); i += 2) {
        const std::string& option = arguments[i];
        const std::string& value = arguments[i + 1];
        if (option == "--views")
            settings.views = ParseInt(value, option);
        else if (option == "--type")
            settings.imageType = ParseType(value);
        else if (option == "--size")
            ParseSize(value, settings);
        else if (option == "--base")
            settings.baseName = wxString::FromUTF8(value);
        else
            throw std::invalid_argument(usage);
    }
    return settings;
}

// The files are named after the views as the program names them: its
// catalogue lies in locale/en_GB/ beside kd-tool as beside the program.
void LoadProgramCatalogue() {
    const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8((folder / "locale").string()));
    auto translations = std::make_unique<wxTranslations>();
    translations->SetLanguage(wxLANGUAGE_ENGLISH_UK);
    // Declared in no known language, so that English does not count as loaded without the file.
    if (!translations->AddCatalog("KD700PCSW", wxLANGUAGE_UNKNOWN))
        std::cerr << "kd-tool export: no catalogue in " << (folder / "locale").string()
                  << ", the views keep their keys as names\n";
    wxTranslations::Set(translations.release());
}

int Run(const KdTool::Arguments& arguments) {
    ImageFactory::ExportSettings settings = ParseSettings(arguments);
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::cerr << "kd-tool export: needs an X display (run it under xvfb-run)\n";
        return 1;
    }
    const wxInitializer initializer;
    if (!initializer.IsOk())
        throw std::runtime_error("cannot initialise wxWidgets");
    LoadProgramCatalogue();
    // The EM sensor view is offered as the program offers it with the module on.
    App::Modules& modules = App::Modules::GetInstance();
    modules.SetAvailable(App::ModuleId::KD700_EM_DATA, true);
    modules.SetEnabled(App::ModuleId::KD700_EM_DATA, true);

    KdTool::HeadlessScan scan(arguments[0], true);
    const HeadlessViews views(scan.GetModel(), windowWidth, windowHeight, windowWidth, windowHeight);
    ImageFactory factory(&scan.GetModel());
    if (!factory.IsOffscreenSupported()) {
        std::cerr << "kd-tool export: off-screen rendering does not work on this display\n";
        return 1;
    }
    const bool written = factory.CreateJob(settings).Run();

    // The names the export gave its files.
    if (settings.baseName.empty())
        settings.baseName = wxString::FromUTF8(std::filesystem::path(arguments[0]).stem().string());
    std::map<int, wxFileName> targets;
    factory.CreateJob(settings).GetTargetFileNames(targets);
    for (const auto& [view, target] : targets)
        if (target.FileExists())
            std::cout << target.GetFullPath().utf8_string() << "\n";
    if (!written)
        std::cerr << "kd-tool export: not every view was written\n";
    return written ? 0 : 1;
}

const KdTool::Command::Registration registration{
    "export",
    {"FILE OUTDIR [--views N] [--type png|jpg|bmp] [--size WxH] [--base NAME]",
     "exports views of a scan as image files (views: 1 X section, 2 Y section, 4 top view, 8 EM sensor, "
     "32 current 2D, 64 current 3D; default all) and prints the files written; needs an X display",
     Run}};
} // namespace
