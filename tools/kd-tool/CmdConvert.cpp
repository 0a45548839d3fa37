#include "tools/kd-tool/Command.h"
#include "tools/kd-tool/Headless.h"

#include "base/project/PathText.h"
#include "base/project/RawScanConversion.h"

#include <wx/app.h>

#include <stdexcept>

// Converts a raw scanner file into a new scan file, as the project manager
// does: every A-scan is read, and the new file carries the note of the program
// that made it. The output appears only when the whole conversion succeeded.
namespace {
int Run(const KdTool::Arguments& arguments) {
    const bool embed = arguments.size() == 3 && arguments[2] == "--embed-raw";
    if (arguments.size() != 2 && !embed)
        throw std::invalid_argument("usage: convert IN.zm OUT.zscan [--embed-raw]");
    // The note names the application object's program.
    wxAppConsole application;
    application.SetAppName("kd-tool");
    // Why a conversion failed is logged.
    KdTool::LogToStderr();
    EmbedRawScanFile = embed;
    if (!ConvertRawScanFileTo(FromPath(arguments[0]), FromPath(arguments[1]), true))
        throw std::runtime_error("cannot convert \"" + arguments[0] + "\"");
    return 0;
}

const KdTool::Command::Registration registration{
    "convert",
    {"IN.zm OUT.zscan [--embed-raw]",
     "converts a raw scanner file into a scan file; --embed-raw keeps the raw file's bytes inside it", Run}};
} // namespace
