/*
 * Runs LocalScan on .zscan files in a temporary project folder and compares what the scan object
 * reports with what the disk holds. ScanFolder puts a generated file into the folder and opens it
 * as a scan of its project; after a write, Information and Check look at the file by its path, so
 * a value kept only in memory does not pass. Most expected values, such as number 12 or the
 * comment "first", come from the generated files and have to change along with them.
 */
#include "base/project/LocalScan.h"

#include "base/project/AudioComment.h"
#include "base/project/LocalProject.h"
#include "base/project/PathText.h"
#include "base/scan/Scan.h"
#include "tests/base/project/LogCapture.h"
#include "tests/base/project/ProjectFolder.h"
#include "tests/support/Paths.h"
#include "tests/support/ScopeGuards.h"

#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;

namespace {
// A project folder holding copies of generated scan files.
struct ScanFolder {
    // Has to stay above project, whose initializer takes its path: members are initialized in the
    // order of their declaration.
    ProjectFolder folder;
    LocalProject project{nullptr, wxString::FromUTF8(folder.Path().string())};

    // The scan is given the address of project, so the ScanFolder has to outlive the scans it
    // hands out.
    LocalScan Scan(const std::string& fixture) {
        folder.Add("scans/" + fixture);
        return LocalScan(wxString::FromUTF8(fixture), &project, wxDateTime());
    }
};

// Lower-case hex, two digits a byte, to compare binary content as text: byte 0xAF gives "af". The
// loop variable is unsigned because a negative char would index before the digit table.
std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    for (const unsigned char c : bytes)
        out << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
    return out.str();
}

// Asks for the file's information by path instead of through the scan's getters, so it shows what
// was really stored. The path is taken anew at each call and follows a rename.
std::string Information(const LocalScan& scan) {
    return Check("information", scan.GetFullPath().utf8_string());
}
} // namespace

// The cases differ in where a value comes from. The first file's serial number has dots that its
// file name lacks, and MyScan.zscan shows the name "Mine", so neither is taken from the file name.
// Members of a wrong type read like missing ones: number 0, no text, no date, while the preview is
// still found.
TEST(LocalScan, ReadsWhatTheFileHolds) {
    const struct {
        const char* file;
        const char* name;
        const char* comment;
        const char* date;
        const char* serial;
        int number;
        int type;
        int previewEdge; // 0: no preview
    } cases[] = {
        {"RS_123456789_000012.zscan", "RS_123456789_000012", "first", "2021-03-04 05:06:07", "123.456.789",
         12, 2, 96},
        {"RS_123456789_000013_Wall.zscan", "Wall", "gr\xc3\xbcn", "2021-03-04 05:07:00", "123456789", 13, 2,
         48},
        {"RQ_123456789_000014.zscan", "RQ_123456789_000014", "", "", "123456789", 14, 1, 32},
        {"MyScan.zscan", "Mine", "", "", "123456789", 15, 2, 0},
        {"RS_123456789_000017.zscan", "RS_123456789_000017", "", "", "", 0, 2, 48}, // members of wrong types
    };
    for (const auto& c : cases) {
        ScanFolder folder;
        LocalScan scan = folder.Scan(c.file);
        EXPECT_EQ(scan.GetName(), wxString::FromUTF8(c.name)) << c.file;
        EXPECT_EQ(scan.GetComment(), wxString::FromUTF8(c.comment)) << c.file;
        // An invalid date is replaced by empty text because wxDateTime must not be formatted in
        // that state.
        EXPECT_EQ(scan.GetDateTime().IsValid() ? scan.GetDateTime().Format("%Y-%m-%d %H:%M:%S") : "", c.date)
            << c.file;
        EXPECT_EQ(scan.GetSerialNumber(), c.serial) << c.file;
        EXPECT_EQ(scan.GetScanNumber(), c.number) << c.file;
        EXPECT_EQ(scan.GetType(), c.type) << c.file;
        EXPECT_EQ(scan.GetKind(), 1) << c.file;
        EXPECT_TRUE(scan.IsEditable()) << c.file;
        EXPECT_EQ(scan.GetIcon().IsOk() ? scan.GetIcon().GetWidth() : 0, c.previewEdge) << c.file;
        EXPECT_FALSE(scan.GetAudioComment()) << c.file;
    }
}

// A file that cannot be read still gives a usable scan object: the name falls back to the file
// name without its extension, and the other values are empty or 0. Writing has to fail without
// touching the bytes, so that a damaged file is not replaced by a nearly empty one.
TEST(LocalScan, DamagedFilesReadAsEmpty) {
    const struct {
        const char* behaviour;
        std::string bytes;
    } cases[] = {
        {"not a scan file", "garbage that is no scan"},
        {"empty", ""},
        {"scan file magic, then nothing", std::string("Talvo Measuring\0", 16)},
    };
    for (const auto& c : cases) {
        ScanFolder folder;
        WriteFileBytes(folder.folder.Path() / "RS_1.zscan", c.bytes);
        LocalScan scan("RS_1.zscan", &folder.project, wxDateTime());
        EXPECT_EQ(scan.GetName(), "RS_1") << c.behaviour;
        EXPECT_EQ(scan.GetComment(), "") << c.behaviour;
        EXPECT_FALSE(scan.GetDateTime().IsValid()) << c.behaviour;
        EXPECT_EQ(scan.GetScanNumber(), 0) << c.behaviour;
        EXPECT_FALSE(scan.GetIcon().IsOk()) << c.behaviour;
        EXPECT_FALSE(scan.IsEditable()) << c.behaviour;
        EXPECT_FALSE(scan.WriteComment("x")) << c.behaviour;
        EXPECT_FALSE(scan.WriteScanName("x")) << c.behaviour;
        EXPECT_EQ(ReadFileBytes(folder.folder.Path() / "RS_1.zscan"), c.bytes) << c.behaviour;
    }
}

// Three names come out of one rename, and they can differ. For "Wall 1" the file becomes
// RS_123456789_000012_Wall_1.zscan, with the space as an underscore, while the display name and
// the stored ScanName keep the space. A number added because a file name is taken appears in the
// file name only.
TEST(LocalScan, RenameCases) {
    const struct {
        const char* behaviour;
        const char* file;
        std::vector<const char*> existing; // files already in the folder
        const char* newName;
        const char* resultFile;
        const char* displayName;
        bool result;
    } cases[] = {
        {"device name gets the user's part",
         "RS_123456789_000012.zscan",
         {},
         "Wall 1",
         "RS_123456789_000012_Wall_1.zscan",
         "Wall 1",
         true},
        {"own prefix is not repeated",
         "RS_123456789_000012.zscan",
         {},
         "RS_123456789_000012_Wall",
         "RS_123456789_000012_Wall.zscan",
         "Wall",
         true},
        {"taken name gets _1",
         "RS_123456789_000012.zscan",
         {"RS_123456789_000012_Wall.zscan"},
         "Wall",
         "RS_123456789_000012_Wall_1.zscan",
         "Wall",
         true},
        {"then _2",
         "RS_123456789_000012.zscan",
         {"RS_123456789_000012_Wall.zscan", "RS_123456789_000012_Wall_1.zscan"},
         "Wall",
         "RS_123456789_000012_Wall_2.zscan",
         "Wall",
         true},
        {"name not from the device keeps its file name",
         "MyScan.zscan",
         {},
         "Wall 1",
         "MyScan.zscan",
         "Wall 1",
         true},
        {"empty text renames back",
         "RS_123456789_000013_Wall.zscan",
         {},
         "",
         "RS_123456789_000013.zscan",
         "",
         false},
    };
    for (const auto& c : cases) {
        ScanFolder folder;
        LocalScan scan = folder.Scan(c.file);
        // The files that stand in the way are created after the scan is opened, so Rename has to
        // look at the folder as it is when it is called.
        for (const char* name : c.existing)
            WriteFileBytes(folder.folder.Path() / name, "taken");
        // For empty text the result is false although the file is renamed: it tells whether a
        // display name is left, not whether the file moved.
        EXPECT_EQ(scan.Rename(wxString::FromUTF8(c.newName)), c.result) << c.behaviour;
        EXPECT_EQ(scan.GetFileName(), c.resultFile) << c.behaviour;
        EXPECT_TRUE(fs::is_regular_file(folder.folder.Path() / c.resultFile)) << c.behaviour;
        // Without a display name GetName answers with the base name, here RS_123456789_000013.
        EXPECT_EQ(scan.GetName(), c.displayName[0] ? wxString(c.displayName) : scan.GetBaseName())
            << c.behaviour;
        // The stored name is the text as it was passed, prefix included:
        // "RS_123456789_000012_Wall" is stored in full while "Wall" is displayed.
        EXPECT_NE(Information(scan).find(std::string("\"ScanName\": \"") + c.newName + "\""),
                  std::string::npos)
            << c.behaviour << ": " << Information(scan);
        // A rename must not replace a file that already has the name.
        for (const char* name : c.existing)
            EXPECT_EQ(ReadFileBytes(folder.folder.Path() / name), "taken") << c.behaviour;
    }
}

// A folder named in Latin-1, as a drive written on another system holds it,
// listed and changed from a working folder that holds a project of its own.
TEST(LocalScan, FolderNameThatIsNotUtf8StaysItsOwn) {
    const ProjectFolder root;
    const fs::path working = root.Path() / "working";
    // The byte FC cannot occur in UTF-8, so wxString::FromUTF8 would turn this path into an empty
    // string.
    const fs::path latin1 = root.Path() / "Baustelle M\xFCnchen";
    const auto info = [](const char* name) {
        return std::string(R"({"ProjectInfo": "Sensing", "Product": "KD 700", "Info": {"Projectname": ")") +
               name + "\"}}";
    };
    fs::create_directories(working);
    fs::create_directories(latin1);
    // Decoys with the same file names as in the other folder. If the folder's path were lost on
    // the way, the remaining relative names would lead here, and the tests below would see
    // "working folder" or a changed scan file.
    WriteFileBytes(working / "ProjectInfo.jpr", info("working folder"));
    WriteFileBytes(working / "RS_123456789_000012.zscan", "not to be touched");
    WriteFileBytes(latin1 / "ProjectInfo.jpr", info("Munich"));
    fs::copy_file(fs::path(KdTest::BuildPath(PROJECT_FIXTURES)) / "scans/RS_123456789_000012.zscan",
                  latin1 / "RS_123456789_000012.zscan");
    // Declared after root, so it is destroyed first, before the folder that it refers to.
    const KdTest::ScopedWorkingFolder inWorking(working);

    const wxString path = FromPath(latin1);
    // The conversion to wxString and back has to keep every byte, since all paths below pass
    // through it.
    EXPECT_EQ(ToPath(path), latin1);
    LocalProject project(nullptr, path);
    ASSERT_TRUE(project.LoadScans(nullptr));
    EXPECT_EQ(project.GetInfo().GetProjectname(), "Munich");
    EXPECT_EQ(project.GetRadarScanCount(), 1);
    // Read on its own as well, because this takes the folder's path directly and not through
    // LocalProject.
    ProjectInfo read;
    ASSERT_TRUE(read.Read(path));
    EXPECT_EQ(read.GetProjectname(), "Munich");

    LocalScan scan("RS_123456789_000012.zscan", &project, wxDateTime());
    EXPECT_EQ(ToPath(scan.GetFullPath()), latin1 / "RS_123456789_000012.zscan");
    EXPECT_TRUE(scan.Rename("Wall"));
    EXPECT_TRUE(fs::is_regular_file(latin1 / "RS_123456789_000012_Wall.zscan"));
    EXPECT_FALSE(fs::exists(latin1 / "RS_123456789_000012.zscan"));
    EXPECT_EQ(ReadFileBytes(working / "RS_123456789_000012.zscan"), "not to be touched");
    EXPECT_FALSE(fs::exists(working / "RS_123456789_000012_Wall.zscan"));
}

TEST(LocalScan, NameAndCommentReachTheFile) {
    ScanFolder folder;
    LocalScan scan = folder.Scan("RS_123456789_000012.zscan");
    EXPECT_TRUE(scan.WriteScanName(wxString::FromUTF8("N\xc3\xa4me")));
    EXPECT_TRUE(scan.SetComment("new comment", true));
    EXPECT_EQ(Information(scan), R"({"Comment": "new comment", "ScanName": "N\u00e4me"})");
    // The read functions have to turn the escape back into the letter.
    EXPECT_EQ(scan.ReadScanName(), wxString::FromUTF8("N\xc3\xa4me"));
    EXPECT_EQ(scan.ReadComment(), "new comment");
    EXPECT_EQ(scan.GetName(), wxString::FromUTF8("N\xc3\xa4me"));
}

// A scan file can be open as a document while its list entry is renamed. The new name has to reach
// both, or the document would go on holding the old one. A comment written in the same situation
// changes the file and leaves the open document with its earlier value.
TEST(LocalScan, ScanNameGoesIntoTheOpenDocument) {
    ScanFolder folder;
    LocalScan scan = folder.Scan("RS_123456789_000012.zscan");
    HDF::Scan open;
    // Opened through another spelling of the same path.
    open.Open((folder.folder.Path() / "." / "RS_123456789_000012.zscan").string(), true, true);
    ASSERT_TRUE(scan.WriteScanName("while open"));
    EXPECT_EQ(open.userSettings.information["ScanName"].asString(), "while open");
    EXPECT_NE(Information(scan).find("\"ScanName\": \"while open\""), std::string::npos);

    ASSERT_TRUE(scan.WriteComment("direct"));
    EXPECT_EQ(open.userSettings.information["Comment"].asString(), "first") << "comments go to the file only";
    EXPECT_NE(Information(scan).find("\"Comment\": \"direct\""), std::string::npos);
}

TEST(LocalScan, StoredAudioCommentBecomesTheTemporaryWav) {
    ScanFolder folder;
    LocalScan scan = folder.Scan("RS_123456789_000016.zscan");
    ASSERT_TRUE(scan.GetComment().empty());
    const auto comment = scan.GetAudioComment();
    ASSERT_TRUE(comment);
    const fs::path wav(comment->GetTempFileName().utf8_string());
    EXPECT_EQ(wav.filename(), "RS_123456789_000016.wav");
    // The wav file has to hold exactly the stored bytes, with nothing added or converted on the
    // way.
    EXPECT_EQ(Hex(ReadFileBytes(wav)),
              Check("blob", scan.GetFullPath().utf8_string(), "/UserSettings/AudioComment"));
    EXPECT_EQ(Check("wav", wav), "1 2 8000 800");
}

// Follows one scan through the states of its audio comment: none, set, stored, deleted. Reading
// with none stored succeeds and leaves the pointer empty, whereas storing with none set fails and
// is logged.
TEST(LocalScan, AudioCommentIsStoredAndDeleted) {
    ScanFolder folder;
    LocalScan scan = folder.Scan("RS_123456789_000012.zscan");
    EXPECT_TRUE(scan.ReadAudioCommentFromHDF()) << "no comment is success";
    EXPECT_FALSE(scan.GetAudioComment());

    const LogCapture log;
    EXPECT_FALSE(scan.StoreAudioCommentInHDF());
    EXPECT_TRUE(log.Text().Contains("Unable to store audio comment"));

    const std::string wav =
        ReadFileBytes(fs::path(KdTest::BuildPath(PROJECT_FIXTURES)) / "scans/comment.wav");
    // The comment's own name has nothing to do with the scan's; only its bytes are stored in the
    // scan file.
    auto comment = std::make_shared<audio::AudioComment>("to store");
    ASSERT_TRUE(comment->SetAudioBuffer(std::vector<std::uint8_t>(wav.begin(), wav.end())));
    scan.SetAudioComment(comment);
    ASSERT_TRUE(scan.StoreAudioCommentInHDF());
    const std::string path = scan.GetFullPath().utf8_string();
    EXPECT_EQ(Check("blob", path, "/UserSettings/AudioComment"), Hex(wav));

    ASSERT_TRUE(scan.DeleteAudioComment());
    EXPECT_FALSE(scan.GetAudioComment());
    // Deleting has to clear both places: the pointer in the scan and the data in the file.
    EXPECT_EQ(Check("blob", path, "/UserSettings/AudioComment"), "absent");
}

TEST(LocalScan, ExportNameAndPaths) {
    ScanFolder folder;
    LocalScan scan = folder.Scan("RS_123456789_000012.zscan");
    scan.Refresh();
    // The export name is put together from the scan's values: serial number 123.456.789 and number
    // 12 give RS_123456789_000012.
    EXPECT_EQ(scan.GetExportName(), "RS_123456789_000012.zscan") << "dots of the serial number dropped";
    EXPECT_TRUE(scan.Exists());
    EXPECT_FALSE(scan.IsRaw());
    EXPECT_EQ(fs::path(scan.GetFullPath().utf8_string()), folder.folder.Path() / "RS_123456789_000012.zscan");

    // Without a project there is no folder to put in front, so the full path is the bare file
    // name.
    LocalScan loose("RX_1.zm", nullptr, wxDateTime());
    EXPECT_EQ(loose.GetFullPath(), "RX_1.zm");
    EXPECT_FALSE(loose.Exists());
    EXPECT_TRUE(loose.IsRaw());
    EXPECT_EQ(loose.GetExportName(), "") << "unknown type";
}

// SetDisplayName answers whether a display name is left once the device's prefix and the extension
// are taken off. The scans have no project and need no file, because the names alone decide.
TEST(LocalScan, DisplayNameFromStoredName) {
    LocalScan scan("RS_123456789_000012_Wall.zscan", nullptr, wxDateTime());
    const struct {
        const char* stored;
        const char* display;
    } cases[] = {
        {"RS_123456789_000012_Wall", "Wall"},
        {"RS_123456789_000012_Wall.zscan", "Wall"},
        {"Other", "Other"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Text that does not start with the prefix, such as "Other", counts as a display name as
        // it stands.
        EXPECT_EQ(scan.SetDisplayName(c.stored), c.display[0] != '\0') << c.stored;
    }
    LocalScan device("RS_123456789_000012.zscan", nullptr, wxDateTime());
    EXPECT_FALSE(device.SetDisplayName("RS_123456789_000012"));
    // Twenty characters: the 19 of the device name and an underscore with nothing behind it, which
    // leaves no display name either.
    LocalScan twenty("RS_123456789_000012_.zscan", nullptr, wxDateTime());
    EXPECT_FALSE(twenty.SetDisplayName("RS_123456789_000012_"));
}
