/*
 * Checks the report generator from end to end: it runs a Lua report script that writes into a
 * temporary folder below the cache, and returns the page or packs it into a Word or MHT file. The
 * fixture supplies short report scripts, a cache folder of its own through the environment, and
 * objects that record messages, printed text and log entries. The tests open the scan where they
 * need one, call Generate and then look at the returned path, the files and the records. The scan
 * is written once for all tests of the fixture.
 */
#include "base/lua/report/Generator.h"
#include "base/scan/Scan.h"

#include "base/lua/GuiConnector.h"
#include "base/lua/LuaEngine.h"
#include "base/lua/report/MessageBoxes.h"
#include "base/model/Model.h"
#include "common/Progress.h"
#include "common/UnitsSelector.h"
#include "tests/base/lua/report/ReportTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ReportTest::ReadFile;
using ReportTest::WriteFile;

// Holds characters with a meaning in HTML and in a shell; it goes to the tool as an argument of
// its own, without shell quoting.
const char kComment[] = "<b>&\"x\"";

class RecordingMessages : public Report::MessageBoxes {
public:
    void ShowError(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

class RecordingConnector : public Lua::GuiConnector {
public:
    void Print(const wxString& text) override { printed += text.utf8_string(); }
    void SwitchToVisuPanel() override {}
    void SwitchToTransferPanel() override {}
    std::string GetApplicationPath() override { return "/nonexistent/program"; }
    // No model and no view come from the connector, so the generator has to work with the model
    // passed to Generate.
    ModelBase* GetModel() override { return nullptr; }
    Lua::View3D* GetView3D() override { return nullptr; }
    std::string printed;
};

class CursorModel : public Model {
public:
    // Sets the cursor fields of the base class directly, in mm, so a test can choose values that
    // then have to be converted and rounded.
    void PlaceCursor(double x, double y, double z, double thickness) {
        cursorX_ = x;
        cursorY_ = y;
        cursorZ_ = z;
        processing_.SetSumUpThickness(BothChains(), thickness);
    }
};

// Fixture report scripts: the plain page dumps every prm_ global into a file
// of its own and writes a page with a picture; the Word script writes a page
// and a picture; the printable one (kBrokenScript) fails.
const char kPageScript[] = R"(
local function write(name, text)
    local file = assert(io.open(prm_reportdir .. name, "wb"))
    file:write(text)
    file:close()
end
for name, value in pairs(_G) do
    if string.sub(name, 1, 4) == "prm_" then write(name .. ".txt", value) end
end
write("report.html", "<html><body><img src=\"pic.png\"></body></html>\n")
write("pic.png", string.rep("\137PNG", 50))
)";

// Cut short after a part of its page, as on a full disk.
const char kBrokenScript[] = R"(
local file = assert(io.open(prm_reportdir .. "report.html", "wb"))
file:write("<html><body>")
file:close()
error("broken report")
)";

class Generator : public ::testing::Test {
protected:
    // Writing the scan takes a Python run, so it is done once and shared. A test that writes
    // settings into the file changes it for those after it.
    static void SetUpTestSuite() {
        scans = new KdTest::TempFolder("report-scans");
        const std::vector<std::string> command{KD_PYTHON,
                                               KdTest::SourcePath("tools/make_reflector_scan.py"),
                                               scans->Path("reflectors.zscan").string(),
                                               "--samples",
                                               "48",
                                               "--ascans",
                                               "40",
                                               "--comment",
                                               kComment};
        ASSERT_EQ(ReportTest::RunProgram(command), 0);
    }
    static void TearDownTestSuite() { delete scans; }

    void SetUp() override {
        // The generator picks a script by format: in these tests format 2 reaches the broken one,
        // while pages, MHT and Word files come from the other two.
        WriteFile(scripts.Path("RptGenKD700HTMLPlain.lua"), kPageScript);
        WriteFile(scripts.Path("RptGenKD700Doc.lua"), kPageScript);
        WriteFile(scripts.Path("RptGenKD700HTMLPrint.lua"), kBrokenScript);
        Lua::GlobalGuiConnector = &connector;
        model.SetRenderingEnabled(false, false);
    }
    // The global pointer must be cleared before the connector it names is destroyed with the
    // fixture. The unit system is shared by the process and is put back even when a test stops
    // early.
    void TearDown() override {
        Lua::GlobalGuiConnector = nullptr;
        UnitsSelector::GetInstance().SetUnitSystem(UnitsSelector::Metric);
    }

    void Open() { model.OpenScan(scans->Path("reflectors.zscan").string(), true); }

    fs::path Cache() const { return cache.Path() / "TPX" / "KD_700_Report"; }
    fs::path TempFolder() const { return Cache() / "TEMP_reflectors"; }

    // The generator's error records from the given one on.
    std::vector<std::string> Errors(std::size_t from = 0) const {
        std::vector<std::string> texts;
        for (std::size_t i = from; i < log.Records().size(); ++i) {
            const Log::Msg& record = log.Records()[i];
            // Errors with another tag are left out, so a test can compare the whole list with what
            // the generator itself should report.
            if (record.level.ToInt() == Log::error && record.tag == "ReportGenerator")
                texts.push_back(record.text);
        }
        return texts;
    }

    static KdTest::TempFolder* scans;
    // Members are built in this order: the cache folder has to exist before the variable names it,
    // and the variable is set before the generator at the end is built.
    KdTest::TempFolder cache{"report-cache"};
    KdTest::ScopedEnvironment xdg{"XDG_CACHE_HOME", cache.Path().c_str()};
    KdTest::TempFolder scripts{"report-scripts"};
    RecordingConnector connector;
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    ReportTest::LogCapture log;
    CursorModel model;
    // The script sees these arguments again: /opt/kd700 as prm_bindir, de_DE as prm_locale, and
    // the two flags as 1 for prm_show2D and 0 for prm_show3D.
    Report::Generator generator{std::make_shared<LuaEngine>(&connector),
                                scripts.Path().string(),
                                "/opt/kd700",
                                "de_DE",
                                true,
                                false,
                                messages};
};
KdTest::TempFolder* Generator::scans = nullptr;

TEST_F(Generator, NoOpenScanGivesOneRecordAndTouchesNoFolder) {
    // The message ends after the colon because no target was given and no name could be taken from
    // a scan.
    EXPECT_EQ(generator.Generate(model, "", 3), "");
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to generate report: "});
    EXPECT_FALSE(fs::exists(Cache()));
    EXPECT_TRUE(messages->shown.empty());
}

struct TargetCase {
    const char* target; // relative to the output folder; "" for none
    // In the cases below 0 leaves the choice to the target's extension, 1 gives the page, 3 a Word
    // file and 4 an MHT file; 7 is refused.
    int format;
    const char* result; // "" for none; "@" stands for the temporary folder
    std::vector<std::string> errors;
};

TEST_F(Generator, TargetsAndFormats) {
    Open();
    KdTest::TempFolder out("report-out");
    const std::string outFolder = out.Path().string() + "/";
    const std::string temp = TempFolder().string() + "/";
    // An explicit format overrules the extension: x.html with format 4 becomes x.mht. The
    // extension is matched without regard to case and comes back in lower case. Without a target
    // the packed file is named after the scan and lies in the temporary folder.
    const std::vector<TargetCase> cases{
        {"x.MHT", 0, "x.mht", {}},
        {"x.Doc", 0, "x.doc", {}},
        {"x.txt",
         0,
         "",
         {"Failed to determine output format", "Failed to generate report: " + outFolder + "x.txt"}},
        {"x", 0, "", {"Failed to determine output format", "Failed to generate report: " + outFolder + "x"}},
        // The page stays where the script wrote it.
        {"x.html", 0, "@report.html", {}},
        {"x.mht", 1, "@report.html", {}},
        {"x.html", 4, "x.mht", {}},
        {"", 3, "@reflectors.doc", {}},
        {"", 4, "@reflectors.mht", {}},
        {"",
         7,
         "",
         {"Failed to determine output format", "Failed to generate report: " + temp + "reflectors"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + std::to_string(c.format));
        // The log grows over all cases, so each case looks at the records added since here.
        const std::size_t before = log.Records().size();
        const std::string target = *c.target ? outFolder + c.target : "";
        std::string expected = c.result;
        if (expected.starts_with("@"))
            expected = temp + expected.substr(1);
        else if (!expected.empty())
            expected = outFolder + expected;
        EXPECT_EQ(generator.Generate(model, target, c.format), expected);
        EXPECT_EQ(Errors(before), c.errors);
        if (!expected.empty()) {
            EXPECT_TRUE(fs::is_regular_file(expected));
        }
    }
    EXPECT_TRUE(messages->shown.empty());
}

TEST_F(Generator, ScriptGlobals) {
    model.OpenScan(scans->Path("reflectors.zscan").string(), false);
    struct Case {
        int unitSystem;
        double cursor[3]; // mm
        double thickness; // mm
        std::map<std::string, std::string> expected;
    };
    // Metric values are rounded to whole millimetres: 12.4 gives 12, 150.6 gives 151, and -0.2
    // gives 0 without a minus sign. Inches keep one digit: 25.4 / 25.4 is 1.0, 127 / 25.4 is 5.0,
    // and -1 / 25.4 is about -0.04 and gives 0.0.
    const std::vector<Case> cases{
        {UnitsSelector::Metric,
         {12.4, -0.2, 150.6},
         25.0,
         {{"prm_cursorpos_x", "12"},
          {"prm_cursorpos_y", "0"},
          {"prm_cursorpos_z", "151"},
          {"prm_thickness_z", "25"},
          {"prm_pos_unit", "mm"}}},
        {UnitsSelector::Imperial,
         {25.4, -1.0, 0.0},
         127.0,
         {{"prm_cursorpos_x", "1.0"},
          {"prm_cursorpos_y", "0.0"},
          {"prm_cursorpos_z", "0.0"},
          {"prm_thickness_z", "5.0"},
          {"prm_pos_unit", "in"}}},
    };
    const fs::path scan = fs::absolute(scans->Path("reflectors.zscan")).lexically_normal();
    for (const auto& c : cases) {
        UnitsSelector::GetInstance().SetUnitSystem(c.unitSystem);
        model.PlaceCursor(c.cursor[0], c.cursor[1], c.cursor[2], c.thickness);
        ASSERT_NE(generator.Generate(model, "", 1), "");
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(ReadFile(TempFolder() / (name + ".txt")), value) << name;
    }
    // Read from the last run. The report folder ends with a slash because the scripts append the
    // file name straight to it.
    const std::map<std::string, std::string> fixed{
        {"prm_scanfile", scan.string()},
        {"prm_prjdir", scan.parent_path().string()},
        {"prm_scriptdir", scripts.Path().string()},
        {"prm_reportdir", TempFolder().string() + "/"},
        {"prm_bindir", "/opt/kd700"},
        {"prm_locale", "de_DE"},
        {"prm_show2D", "1"},
        {"prm_show3D", "0"},
    };
    for (const auto& [name, value] : fixed)
        EXPECT_EQ(ReadFile(TempFolder() / (name + ".txt")), value) << name;

    // The JSON documents equal what h5py reads from the file once the model
    // has saved them: opening applies the stored settings and keeps them in
    // the model's own form (colours as "RGB(r,g,b)", a depth calibration
    // without a calibrated permittivity cleared).
    ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
    const std::vector<std::string> check{KD_PYTHON,
                                         KdTest::SourcePath("tests/base/lua/report/check_report_globals.py"),
                                         scan.string(), TempFolder().string()};
    EXPECT_EQ(ReportTest::RunProgram(check), 0);
}

TEST_F(Generator, FoldersArePrivateAndLinksAreNeverFollowed) {
    Open();
    KdTest::TempFolder out("report-out");
    ASSERT_NE(generator.Generate(model, "", 3), "");
    for (const fs::path& folder : {cache.Path() / "TPX", Cache(), TempFolder()}) {
        // lstat describes the entry itself, so a link in place of a folder would not pass on the
        // rights of its target.
        struct stat info {};
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0) << folder;
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky, so 0700 means the owner alone and no special bit.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }

    // Links planted in the temporary folder go as links; what they point at
    // stays and is never packed.
    KdTest::TempFolder outside("report-outside");
    WriteFile(outside.Path("secret.txt"), "outside secret");
    fs::create_directory_symlink(outside.Path(), TempFolder() / "linked-folder");
    fs::create_symlink(outside.Path("secret.txt"), TempFolder() / "linked.txt");
    fs::create_directory(TempFolder() / "sub");
    WriteFile(TempFolder() / "sub" / ".hidden", "stale");
    WriteFile(TempFolder() / "stale.png", "stale");

    // The second run has to empty the folder before the script writes, or the planted files would
    // end up beside the new page.
    const std::string archive = generator.Generate(model, out.Path("x.doc").string(), 0);
    ASSERT_EQ(archive, out.Path("x.doc").string());
    EXPECT_EQ(ReadFile(outside.Path("secret.txt")), "outside secret");
    // symlink_status asks about the link itself; a plain exists would follow it to its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(TempFolder() / "linked-folder")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(TempFolder() / "linked.txt")));
    EXPECT_FALSE(fs::exists(TempFolder() / "stale.png"));
    EXPECT_FALSE(fs::exists(TempFolder() / "sub" / ".hidden"));
    EXPECT_TRUE(fs::is_directory(TempFolder() / "sub")) << "folders stay";
    EXPECT_EQ(ReadFile(archive).find("outside secret"), std::string::npos);
    EXPECT_EQ(ReportTest::RunProgram({KD_PYTHON, KdTest::SourcePath("tests/base/lua/report/check_mhtml.py"),
                                      archive, TempFolder().string(), "report.html"}),
              0);
}

TEST_F(Generator, FailingScriptShowsTheScriptBox) {
    Open();
    EXPECT_EQ(generator.Generate(model, "", 2), "");
    EXPECT_EQ(messages->shown, std::vector<std::string>{"Failed to execute report generation script!\n"
                                                        "(Please see log output for details.)"});
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to generate report: " + TempFolder().string() +
                                                 "/report.html"});
    // The reason is in the Lua text printed through the connector; the log record names just the
    // page that was not made.
    EXPECT_NE(connector.printed.find("broken report"), std::string::npos) << connector.printed;
    EXPECT_TRUE(fs::is_directory(TempFolder()));
    EXPECT_TRUE(fs::is_empty(TempFolder())) << "the page cut short is left behind";
}

TEST_F(Generator, UnusableCacheShowsTheFolderBoxAndDeletesNothing) {
    Open();
    // The cache folder is a file: nothing can be made below it.
    WriteFile(cache.Path("file"), "keep");
    // Overrides the fixture's setting until the end of this test, so the second generator has to
    // be built after it.
    KdTest::ScopedEnvironment blocked("XDG_CACHE_HOME", cache.Path("file").c_str());
    RecordingConnector otherConnector;
    Report::Generator blockedGenerator(std::make_shared<LuaEngine>(&otherConnector), scripts.Path().string(),
                                       "", "", true, false, messages);
    EXPECT_EQ(blockedGenerator.Generate(model, "", 3), "");
    EXPECT_EQ(messages->shown, std::vector<std::string>{"Failed to create temporary report dir!)"});
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(ReadFile(cache.Path("file")), "keep");
    EXPECT_EQ(blockedGenerator.GetReportFolder("", false), "");
}

TEST_F(Generator, FailedWriteLeavesTheOldTarget) {
    Open();
    KdTest::TempFolder out("report-out");
    const fs::path target = out.Path("report.mht");
    WriteFile(target, "old archive");

    // A file size limit makes the archive's write fail like a full disk; the
    // script's small files still fit.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, the write
    // fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Lowering the soft limit alone lets the process raise it again afterwards. The picture has 50
    // * 4 = 200 bytes, well below 1024.
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string result = generator.Generate(model, target.string(), 0);
    // The limit holds for each file the process writes, so it is lifted before the checks and
    // their output.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadFile(target), "old archive");
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to generate report: " + target.string()});
    const std::string why =
        "Cannot pack the report: Cannot write \"" + target.string() + "\": " + std::strerror(EFBIG);
    EXPECT_TRUE(std::any_of(log.Records().begin(), log.Records().end(), [&](const Log::Msg& record) {
        return record.text == why;
    })) << why;
}

TEST_F(Generator, CleanupNeedsASubfolder) {
    // The cache folder is made by hand and holds a file but no folder, so Cleanup has to leave it
    // alone.
    fs::create_directories(Cache());
    WriteFile(Cache() / "loose.txt", "loose");
    generator.Cleanup();
    EXPECT_TRUE(fs::exists(Cache() / "loose.txt")) << "no subfolder: nothing is deleted";

    Open();
    ASSERT_NE(generator.Generate(model, "", 3), "");
    fs::create_directories(TempFolder() / "nested" / "deeper");
    WriteFile(TempFolder() / "nested" / "file", "x");
    const std::size_t before = log.Records().size();
    generator.Cleanup();
    EXPECT_FALSE(fs::exists(Cache() / "loose.txt"));
    EXPECT_FALSE(fs::exists(TempFolder() / "report.html"));
    EXPECT_FALSE(fs::exists(TempFolder() / "nested" / "file"));
    // A temporary folder that still holds folders stays.
    EXPECT_TRUE(fs::is_directory(TempFolder() / "nested" / "deeper"));
    // At least the loose file, the page, the picture and the nested file have been deleted, which
    // accounts for four debug records.
    std::size_t cleaned = 0;
    for (std::size_t i = before; i < log.Records().size(); ++i)
        cleaned += log.Records()[i].tag == "Cleanup" && log.Records()[i].level.ToInt() == Log::debug;
    EXPECT_GE(cleaned, 4u);

    // With the nested folders gone the temporary folder holds files alone, so this time it is
    // removed itself, while the cache folder stays.
    fs::remove_all(TempFolder() / "nested");
    WriteFile(TempFolder() / "again", "x");
    generator.Cleanup();
    EXPECT_FALSE(fs::exists(TempFolder()));
    EXPECT_TRUE(fs::is_directory(Cache()));
}

} // namespace

namespace {
// The distinct steps in the order they came.
struct StepRecorder : Progress::Reporter {
    std::vector<std::string> steps;
    // Repeats in a row are dropped, but a step that comes back after another one is recorded
    // again. The number is ignored.
    void Step(const std::string& step, double) override {
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
    }
};
} // namespace

TEST_F(Generator, TheStepsReachTheThreadsReporter) {
    Open();
    // Format 1 ends with the page, so there is no packing step; format 3 packs it into a Word
    // file.
    const struct {
        int format;
        std::vector<std::string> steps;
    } cases[] = {
        {1, {"Running the report script…"}},
        {3, {"Running the report script…", "Packing the report…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        StepRecorder recorder;
        // The recorder is declared first, so it outlives the scope that makes it the reporter.
        const Progress::Scope scope(recorder);
        ASSERT_NE(generator.Generate(model, "", c.format), "");
        EXPECT_EQ(recorder.steps, c.steps);
    }
}
