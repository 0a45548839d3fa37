#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/Headless.h"

#include "base/lua/LuaEngine.h"
#include "base/lua/report/Generator.h"
#include "base/lua/report/MessageBoxes.h"
#include "common/Enum.h"
#include "common/UnitsSelector.h"

#include <wx/intl.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

// Writes a report of a scan the way the program's report commands do: the
// scan opened in a model without windows, the report script run by the
// generator. Script output and the generator's messages go to standard
// error; standard output holds the report's path.
namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: report SCAN TARGET [--format html|html.print|doc|mht] [--3d] [--imperial] [--script-dir DIR]";

struct Options {
    std::string scan;
    std::string target;
    std::string format; // empty: from the target's extension
    bool show3D = false;
    bool imperial = false;
    std::string scriptFolder;
};

Options Parse(const KdTool::Arguments& arguments) {
    Options options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 == arguments.size())
                throw std::invalid_argument(kUsage);
            return arguments[++i];
        };
        if (argument == "--format")
            options.format = value();
        else if (argument == "--script-dir")
            options.scriptFolder = value();
        else if (argument == "--3d")
            options.show3D = true;
        else if (argument == "--imperial")
            options.imperial = true;
        else if (argument.starts_with("--"))
            throw std::invalid_argument(kUsage);
        else
            positional.push_back(argument);
    }
    if (positional.size() != 2)
        throw std::invalid_argument(kUsage);
    options.scan = positional[0];
    options.target = positional[1];
    return options;
}

int Run(const KdTool::Arguments& arguments) {
    const Options options = Parse(arguments);
    if (options.imperial)
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Imperial);

    KdTool::HeadlessScan scan(options.scan, true);
    // The 3D screenshot needs the off-screen view, and that an X display.
    std::optional<KdTool::OffscreenView3D> view;
    if (KdTool::HasDisplay())
        view.emplace(scan.GetModel());
    KdTool::StreamConnector connector(std::cerr, &scan.GetModel(), view ? &*view : nullptr);
    KdTool::ScriptRuntime runtime(connector);
    auto engine = std::make_shared<LuaEngine>(&connector);
    const fs::path program = fs::path(connector.GetApplicationPath()).parent_path();
    const std::string scriptFolder = options.scriptFolder.empty()
                                         ? std::string()
                                         : fs::absolute(options.scriptFolder).lexically_normal().string();
    Report::Generator generator(
        engine, scriptFolder, program.string(),
        wxLocale::GetLanguageCanonicalName(wxLocale::GetSystemLanguage()).utf8_string(), !options.show3D,
        options.show3D, std::make_shared<Report::StderrMessageBoxes>());

    int format = 0;
    if (!options.format.empty()) {
        const Enum<Report::Generator::OutputFormat> named =
            Enum<Report::Generator::OutputFormat>::FromString(options.format);
        if (!named.IsValid())
            throw std::invalid_argument(kUsage);
        format = named.ToInt();
    }
    const std::string result =
        generator.Generate(scan.GetModel(), fs::absolute(options.target).string(), format);
    if (result.empty())
        return 1;
    std::cout << result << std::endl;
    return 0;
}

const KdTool::Command::Registration registration{
    "report",
    {"SCAN TARGET [--format html|html.print|doc|mht] [--3d] [--imperial] [--script-dir DIR]",
     "writes a report of the scan with the report scripts and prints its path", Run}};
} // namespace
