/*
 * Registers the "lua" command and turns its arguments into one LuaEngine run. Run reads the whole
 * option list before it opens anything, so a bad option is refused before the script can have an
 * effect. The scan, its view, the connector, the runtime and the engine are then built in that
 * order, since the later ones are given the earlier ones, and they go away in reverse when Run
 * returns.
 */
#include "tools/kd-tool/Command.h"

#include "tools/kd-tool/Headless.h"

#include "base/lua/LuaEngine.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>

// Runs a Lua script headless: what it prints and its errors go to standard
// output, the requested globals are printed as N=V after a successful run.
namespace {

const char kUsage[] = "usage: lua SCRIPT [--set N=V]... [--get N]... [--time-limit S] [--scan FILE]";

// from_chars stops at the first character that is no digit, so "10s" is refused by the end check;
// "0" and "-5" parse but fail the range check, and an overflow sets the error.
int ParseSeconds(const std::string& text) {
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds <= 0)
        throw std::invalid_argument("--time-limit needs a whole number of seconds above 0");
    return seconds;
}

int Run(const KdTool::Arguments& arguments) {
    if (arguments.empty())
        throw std::invalid_argument(kUsage);
    LuaEngine::Variables inputs;
    LuaEngine::Variables outputs;
    int timeLimit = LuaEngine::kDefaultTimeLimit;
    std::string scanFile;
    // Options start after the script at index 0 and come in pairs, so an option in last place is
    // refused for want of a value.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (i + 1 == arguments.size())
            throw std::invalid_argument(kUsage);
        const std::string& value = arguments[++i];
        if (option == "--set") {
            // Only the first '=' splits: "a=b=c" sets a to "b=c", and "a=" sets it to empty text.
            const std::size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                throw std::invalid_argument("--set needs NAME=VALUE");
            inputs[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (option == "--get") {
            // The bare index is enough to add the name as a key with a default value.
            outputs[value];
        } else if (option == "--time-limit") {
            timeLimit = ParseSeconds(value);
        } else if (option == "--scan") {
            scanFile = value;
        } else {
            throw std::invalid_argument(kUsage);
        }
    }

    // Scripts reach the scan's model as the program's scripts reach the open scan.
    std::optional<KdTool::HeadlessScan> scan;
    if (!scanFile.empty())
        scan.emplace(scanFile, false);
    // The 3D view needs an X display; without one, scripts have no view.
    std::optional<KdTool::OffscreenView3D> view;
    if (scan && KdTool::HasDisplay())
        view.emplace(scan->GetModel());
    KdTool::StreamConnector connector(std::cout, scan ? &scan->GetModel() : nullptr, view ? &*view : nullptr);
    KdTool::ScriptRuntime runtime(connector);
    LuaEngine engine(&connector);
    engine.SetTimeLimit(timeLimit);
    // A failed run returns before the loop below, so no requested global is printed for it.
    if (!engine.RunFile(wxString::FromUTF8(arguments[0]), &inputs, &outputs))
        return 1;
    for (const auto& [name, value] : outputs)
        std::cout << name << "=" << value << "\n";
    return 0;
}

const KdTool::Command::Registration registration{
    "lua",
    {"SCRIPT [--set N=V]... [--get N]... [--time-limit S] [--scan FILE]",
     "runs a Lua script (over FILE opened in a model); prints its output, then the requested globals as N=V",
     Run}};
} // namespace
