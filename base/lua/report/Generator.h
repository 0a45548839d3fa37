#pragma once

#include <map>
#include <memory>
#include <string>

class LuaEngine;
class ModelBase;

namespace Report {

class MessageBoxes;

// Turns the open scan and the view state into a report: a report script
// writes a page and its pictures into the scan's temporary report folder, and
// the Word and web-archive formats pack that folder into one file. The
// report folders live in the user's cache folder ($XDG_CACHE_HOME/TPX), are
// private to the user (mode 0700) and are emptied without following links.
class Generator {
public:
    // Registered under "Report::Generator::OutputFormat"; any other value
    // means that the format comes from the target's extension.
    enum class OutputFormat { html = 1, htmlPrint = 2, doc = 3, mht = 4 };

    // The script folder may be empty: the program folder then takes its
    // place at the first report. The messages tell the user about a report
    // folder that cannot be made and a failing script.
    Generator(std::shared_ptr<LuaEngine> engine, std::string scriptFolder, std::string programFolder,
              std::string locale, bool show2D, bool show3D, std::shared_ptr<MessageBoxes> messages);
    ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // The report file's path, empty on any failure (logged with the tag
    // "ReportGenerator" or shown). An empty target leaves the report in the
    // temporary folder under the scan's name. The two HTML formats give the
    // page in the temporary folder, where the script wrote it.
    std::string Generate(const ModelBase& model, const std::string& target, int format);

    // The report folder, or a subfolder of it, ending with "/"; created with
    // its missing parents when asked (empty when that fails). Empty when the
    // user has no cache folder.
    std::string GetReportFolder(const std::string& subfolder, bool create) const;

    // Deletes the files below the report folder (when it has a subfolder at
    // all) and then its empty subfolders; for the program's exit.
    void Cleanup();

    void SetShow2D(bool show) { show2D_ = show; }
    void SetShow3D(bool show) { show3D_ = show; }
    // Extension to description, for save dialogs.
    const std::map<std::string, std::string>& GetFileTypes() const { return fileTypes_; }

private:
    bool RunScript(const ModelBase& model, const std::string& scriptFile, const std::string& tempFolder);

    std::shared_ptr<LuaEngine> engine_;
    std::string scriptFolder_;
    std::string programFolder_;
    std::string locale_;
    bool show2D_;
    bool show3D_;
    std::shared_ptr<MessageBoxes> messages_;
    std::map<std::string, std::string> fileTypes_;
    // The folder that holds "KD_700_Report", fixed at construction; empty
    // when there is none.
    std::string base_;
};

} // namespace Report
