/*
 * Produces a report by running a Lua script that writes into a temporary folder named after the
 * scan, then, for the single-file formats, packing that folder. The format is settled first,
 * because it picks the script and decides whether the caller's target is used. The folder is
 * emptied before each run and again after a failure, so files of different runs do not mix. The
 * folder helpers share two rules: new folders are private, and deleting never follows a link.
 */
#include "base/lua/report/Generator.h"

#include "base/lua/LuaEngine.h"
#include "base/lua/report/MessageBoxes.h"
#include "base/lua/report/PackMhtml.h"
#include "base/model/ModelBase.h"
#include "base/model/ScanObjects.h"
#include "base/scan/Scan.h"
#include "common/Enum.h"
#include "common/JsonText.h"
#include "common/Log.h"
#include "common/Progress.h"
#include "common/UnitsSelector.h"

#include <wx/translation.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Report {
namespace {

namespace fs = std::filesystem;
using Format = Generator::OutputFormat;

const char kLogTag[] = "ReportGenerator";

void RegisterOutputFormats() {
    using E = Enum<Format>;
    // The type name serves as the mark that registration is done, so a second generator adds
    // nothing.
    if (!E::GetTypeName().empty())
        return;
    E::SetTypeName("Report::Generator::OutputFormat");
    // "html.print" can be chosen by number only: the extension of "a.html.print" is just "print".
    E::Register(Format::htmlPrint, "html.print");
    E::Register(Format::html, "html");
    E::Register(Format::doc, "doc");
    E::Register(Format::mht, "mht");
}

const char* ScriptName(Format format) {
    switch (format) {
    // A web archive is the plain HTML page packed into one file, so both use one script.
    case Format::html:
    case Format::mht:
        return "RptGenKD700HTMLPlain.lua";
    case Format::htmlPrint:
        return "RptGenKD700HTMLPrint.lua";
    case Format::doc:
        return "RptGenKD700Doc.lua";
    }
    // Reached for a number outside the enumeration; Generate then logs the format error and runs
    // no script.
    return "";
}

// Absolute, with "." and ".." resolved; nothing in the text is expanded.
fs::path Normalized(const fs::path& path) {
    std::error_code error;
    // When the current folder cannot be read, the path stays relative and is only tidied.
    const fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

// Each missing folder of the path is made private to the user; folders that
// exist keep their modes.
bool MakeFolders(const fs::path& folder) {
    // Grows one part at a time: "/", "/home", "/home/user" and so on, so parents exist before
    // their children.
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    std::error_code error;
    // EEXIST is also reported for a file or a link of that name. The last part must therefore
    // prove to be a real folder, not a link to one.
    return fs::is_directory(fs::symlink_status(folder, error));
}

// "$XDG_CACHE_HOME/TPX", else "~/.cache/TPX"; a relative XDG_CACHE_HOME does
// not count. Empty when the folder cannot be made.
std::string FindBase() {
    fs::path cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute())
        cache = fs::path(home) / ".cache";
    else
        return {};
    const fs::path base = Normalized(cache / "TPX");
    return MakeFolders(base) ? base.string() : std::string();
}

// Removes every entry below the folder that is not a folder (files, links and
// the like; a link is removed as a link and never followed). Folders stay.
void RemoveFilesBelow(const fs::path& folder, bool logEach) {
    // Listed first and deleted afterwards, so that the walk does not run over a folder that is
    // changing. If the walk stops on an error, the entries found so far are still removed.
    std::vector<fs::path> doomed;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code statusError;
        // An entry whose type cannot be read is left alone.
        if (!fs::is_directory(entry->symlink_status(statusError)) && !statusError)
            doomed.push_back(entry->path());
    }
    for (const fs::path& path : doomed) {
        if (logEach)
            Log::Stream(Log::debug, "Cleanup") << path.string();
        // A failure here is passed over, so one stubborn file does not keep the others.
        fs::remove(path, error);
    }
}

// For ASCII text only: each UTF-16 unit is cut to one char, which would not give UTF-8 for
// anything higher.
std::string Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Without its dot; empty when there is none.
std::string Extension(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

std::string FolderText(const fs::path& folder) {
    std::string text = folder.string();
    // The size check keeps the root folder "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

// FindBase creates the TPX cache folder, so constructing a generator already touches the disk.
// Later changes to the environment have no effect.
Generator::Generator(std::shared_ptr<LuaEngine> engine, std::string scriptFolder, std::string programFolder,
                     std::string locale, bool show2D, bool show3D, std::shared_ptr<MessageBoxes> messages)
    : engine_(std::move(engine)), scriptFolder_(std::move(scriptFolder)),
      programFolder_(std::move(programFolder)), locale_(std::move(locale)), show2D_(show2D), show3D_(show3D),
      messages_(std::move(messages)), fileTypes_{{"doc", "Word Document"}, {"mht", "Web Archive"}},
      base_(FindBase()) {
    RegisterOutputFormats();
}

Generator::~Generator() = default;

std::string Generator::Generate(const ModelBase& model, const std::string& target, int format) {
    fs::path result;
    // Captures the path by reference, so the log shows it as it stands at the failure; it is still
    // empty in the early checks.
    const auto fail = [&result] {
        Log::Stream(Log::error, kLogTag) << "Failed to generate report: " << result.string();
        return std::string();
    };
    const auto scan = model.GetCurrentScan();
    const ModelBase::ScanObjects* objects = model.GetScanObjectsX();
    if (!scan || objects == nullptr || !objects->HasData())
        return fail();
    // Relies on html and mht being the lowest and highest values. With format 0 and the target
    // "out.MHT", the lowered extension "mht" gives 4.
    if (format < static_cast<int>(Format::html) || format > static_cast<int>(Format::mht))
        format = Enum<Format>::FromString(Lowered(Extension(target))).ToInt();

    // "/data/wall.scan" gives "wall" and the folder "TEMP_wall", so a new report on a scan reuses
    // the folder of its last one.
    const std::string scanName = Normalized(scan->GetFileName()).stem().string();
    const std::string tempFolder = GetReportFolder("TEMP_" + scanName, true);
    if (tempFolder.empty()) {
        // wxTRANSLATE only marks the text for translation; ShowError receives the English
        // original.
        messages_->ShowError(wxTRANSLATE("Failed to create temporary report dir!)"));
        return {};
    }
    result = target;
    // This covers a target ending in "/" as well as an empty one.
    if (!result.has_filename())
        result = fs::path(tempFolder) / scanName;
    if (::access(tempFolder.c_str(), W_OK) != 0)
        return {};
    // Pictures left by an earlier run would otherwise be packed into this report.
    RemoveFilesBelow(tempFolder, false);
    if (scriptFolder_.empty())
        scriptFolder_ = programFolder_;

    bool ok = false;
    const std::string script = (fs::path(scriptFolder_) / ScriptName(Format(format))).string();
    switch (Format(format)) {
    case Format::html:
    case Format::htmlPrint:
        // The page is where the script wrote it; a page named in the target's
        // folder would name a file that nothing writes.
        result = fs::path(tempFolder) / "report.html";
        ok = RunScript(model, script, tempFolder);
        break;
    case Format::doc:
    case Format::mht:
        // The format overrules the target's own extension: "/out/a.html" becomes "/out/a.doc" for
        // the Word format.
        result.replace_extension(Format(format) == Format::doc ? ".doc" : ".mht");
        ok = RunScript(model, script, tempFolder);
        // Packing needs a complete page, so it is skipped when the script fails; RunScript has by
        // then told the user.
        if (ok) {
            Progress::Report("Packing the report…", 0.0);
            ok = PackMhtml(tempFolder, result.string());
        }
        break;
    default:
        Log::Stream(Log::error, kLogTag) << "Failed to determine output format";
    }
    if (ok)
        return result.string();
    // A page the script cut short on a full disk, and the pictures of a
    // report that did not come about, are nobody's to open.
    RemoveFilesBelow(tempFolder, false);
    return fail();
}

bool Generator::RunScript(const ModelBase& model, const std::string& scriptFile,
                          const std::string& tempFolder) {
    Progress::Report("Running the report script…", 0.0);
    const UnitsSelector::Unit millimetre = UnitsSelector::Unit::Millimeter(0);
    const UnitsSelector::Unit inch = UnitsSelector::Unit::Inch(1);
    UnitsSelector::Quantity length(0.0, &millimetre, &inch);
    // Millimetres are divided down to metres, so 25 becomes 0.025. The one quantity formats all
    // four positions and then names the unit for them.
    const auto display = [&length](double mm) {
        length.SetValue(mm / 1000.0);
        return Ascii(length.ToString());
    };
    const auto scan = model.GetCurrentScan();
    const fs::path scanFile = Normalized(scan->GetFileName());
    const ScanMarkers& markers = scan->userSettings.markers;

    // The script sees text only, with switches as "1" or "0". The report folder ends in "/", while
    // the script and project folders do not. Braced entries are evaluated in order, so the unit
    // name is read after the last position was set.
    const LuaEngine::Variables globals{
        {"prm_scanfile", scanFile.string()},
        {"prm_scriptdir", FolderText(Normalized(scriptFile).parent_path())},
        {"prm_prjdir", FolderText(scanFile.parent_path())},
        {"prm_reportdir", tempFolder},
        {"prm_bindir", programFolder_},
        {"prm_locale", locale_},
        {"prm_show2D", show2D_ ? "1" : "0"},
        {"prm_show3D", show3D_ ? "1" : "0"},
        {"prm_metadata", ToStyledJson(scan->MetaData)},
        {"prm_usersettings", ToStyledJson(scan->userSettings.information)},
        {"prm_depthcalib", ToStyledJson(markers.depthCalibration)},
        {"prm_distances", ToStyledJson(scan->GetDistancesJson())},
        {"prm_drillholes", ToStyledJson(scan->GetDrillholesJson())},
        {"prm_annotations", ToStyledJson(scan->GetAnnotationsJson())},
        {"prm_cursorpos_x", display(model.GetCursorX())},
        {"prm_cursorpos_y", display(model.GetCursorY())},
        {"prm_cursorpos_z", display(model.GetCursorZ())},
        {"prm_thickness_z", display(model.GetSumUpThickness())},
        {"prm_pos_unit", Ascii(length.GetUnitName())},
    };
    const bool ok = engine_->RunFile(wxString::FromUTF8(scriptFile), &globals, nullptr);
    if (!ok)
        messages_->ShowError(
            wxTRANSLATE("Failed to execute report generation script!\n(Please see log output for details.)"));
    return ok;
}

std::string Generator::GetReportFolder(const std::string& subfolder, bool create) const {
    if (base_.empty())
        return {};
    fs::path folder = fs::path(base_) / "KD_700_Report";
    if (!subfolder.empty())
        folder /= subfolder;
    // Without create this is only a computed path; the folder need not exist.
    folder = Normalized(folder);
    if (create && !MakeFolders(folder))
        return {};
    // Trailing slashes are stripped first, so the result ends in exactly one.
    return FolderText(folder) + "/";
}

void Generator::Cleanup() {
    const std::string folder = GetReportFolder({}, false);
    std::error_code error;
    // A link in place of the report folder ends the clean-up before anything is deleted.
    if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, error)))
        return;
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code statusError;
        // A link to a folder does not count as a subfolder here.
        if (fs::is_directory(entry->symlink_status(statusError)))
            subfolders.push_back(entry->path());
    }
    if (subfolders.empty())
        return;
    // Emptying comes first, because remove takes a folder only when nothing is left in it.
    RemoveFilesBelow(folder, true);
    // A folder that still holds folders stays.
    for (const fs::path& subfolder : subfolders)
        if (::access(subfolder.c_str(), W_OK) == 0)
            fs::remove(subfolder, error);
}

} // namespace Report
