/*
 * Checks how ProjectInfo writes, parses and reads its JSON file. Parsing is tested on plain
 * strings, starting from Filled so that untouched fields can be told from emptied ones. Reading
 * and writing run in a ProjectFolder and are checked on the raw bytes, partly against the JSON
 * library and a Python script. Read can also change the disk: it rewrites an older or incomplete
 * layout and backs up the original, but leaves a file it rejects alone.
 */
#include "base/project/ProjectInfo.h"

#include "tests/base/project/ProjectFolder.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <string>

namespace fs = std::filesystem;

namespace {
// The literals are UTF-8 bytes, so they are converted explicitly instead of by the current locale.
wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// A text that does not match the format leaves the date invalid.
wxDateTime Date(const char* text) {
    wxDateTime date;
    date.ParseFormat(text, "%Y-%m-%d %H:%M:%S");
    return date;
}

// The product goes in as raw JSON, quotes included. A caller can therefore pass another type, or
// append further members after a comma.
std::string Document(const std::string& info, const std::string& product = "\"KD 700\"") {
    return "{ \"ProjectInfo\" : \"Sensing\", \"Product\" : " + product + ", \"Info\" : " + info + " }";
}

// Every field gets a value of its own that no test document contains, so an old value found after
// Parse proves that the field was not touched.
ProjectInfo Filled() {
    ProjectInfo info;
    info.SetProjectname("old name");
    info.SetLocation("old location");
    info.SetObject("old object");
    info.SetCustomer("old customer");
    info.SetOperator("old operator");
    info.SetComment("old comment");
    info.SetCreationDate(Date("2001-02-03 04:05:06"));
    return info;
}
} // namespace

TEST(ProjectInfo, WritesTheStyledLayoutWithRawUtf8) {
    const ProjectFolder folder;
    ProjectInfo info;
    // The literal is split because a hex escape takes in all hex digits that follow: the c of
    // "cke" would otherwise become part of \xbc.
    info.SetProjectname(U("Br\xc3\xbc"
                          "cke \"Nord\""));
    info.SetLocation(U("C:\\Bau"));
    info.SetObject(U("Tab\there"));
    info.SetCustomer(U("M\xc3\xbcller"));
    info.SetComment(U("\xc3\x9cmlaut \xc3\x9f"));
    info.SetCreationDate(Date("2012-05-03 14:22:10"));
    ASSERT_TRUE(info.Write(W(folder.Path())));

    const fs::path file = folder.Path() / "ProjectInfo.jpr";
    // The keys stand in alphabetical order, the operator that was never set is written as an empty
    // text, and letters such as \xc3\xbc stay raw UTF-8 while quotes, backslashes and tabs are
    // escaped.
    EXPECT_EQ(ReadFileBytes(file), "{\n"
                                   "   \"Info\" : {\n"
                                   "      \"Comment\" : \"\xc3\x9cmlaut \xc3\x9f\",\n"
                                   "      \"CreationDate\" : \"2012-05-03 14:22:10\",\n"
                                   "      \"Customer\" : \"M\xc3\xbcller\",\n"
                                   "      \"Location\" : \"C:\\\\Bau\",\n"
                                   "      \"Object\" : \"Tab\\there\",\n"
                                   "      \"Operator\" : \"\",\n"
                                   "      \"Projectname\" : \"Br\xc3\xbc"
                                   "cke \\\"Nord\\\"\"\n"
                                   "   },\n"
                                   "   \"Product\" : \"KD 700\",\n"
                                   "   \"ProjectInfo\" : \"Sensing\"\n"
                                   "}\n");
    EXPECT_EQ(
        Check("json", file),
        R"({"Comment": "\u00dcmlaut \u00df", "CreationDate": "2012-05-03 14:22:10", "Customer": "M\u00fcller", )"
        R"("Location": "C:\\Bau", "Object": "Tab\there", "Operator": "", "Projectname": "Br\u00fccke \"Nord\""})");
    // The information file is the only entry, so writing leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(ProjectInfo, AsciiTextsMatchTheJsonLibrarysStyledWriter) {
    const ProjectFolder folder;
    ProjectInfo info;
    // Control characters at both ends of the range, 0x01 and 0x1f, have to be escaped just as the
    // library does it. The text stays ASCII because other letters are kept raw, as the test above
    // shows.
    info.SetProjectname("quote \" slash / back \\ bell \x01 end");
    info.SetComment("line\nfeed\r\x1f");
    info.SetCreationDate(Date("2012-05-03 14:22:10"));
    ASSERT_TRUE(info.Write(W(folder.Path())));

    Json::Value root;
    root["ProjectInfo"] = "Sensing";
    root["Product"] = "KD 700";
    // Fields that were not set are written as empty texts, so the library's document needs these
    // keys too for the bytes to match.
    for (const char* key : {"Location", "Object", "Customer", "Operator"})
        root["Info"][key] = "";
    root["Info"]["Projectname"] = "quote \" slash / back \\ bell \x01 end";
    root["Info"]["Comment"] = "line\nfeed\r\x1f";
    root["Info"]["CreationDate"] = "2012-05-03 14:22:10";
    EXPECT_EQ(ReadFileBytes(folder.Path() / "ProjectInfo.jpr"), Json::StyledWriter().write(root));
}

TEST(ProjectInfo, RoundTripGivesTrimmedTextsAndTheDateToTheSecond) {
    const ProjectFolder folder;
    ProjectInfo written;
    written.SetProjectname(U("  \xc3\xa4rger\t\n"));
    written.SetOperator(U("\r\nOp "));
    ASSERT_TRUE(written.Write(W(folder.Path())));
    // Write also changes the object: it fills in the missing date. The milliseconds are cut off
    // because the file holds whole seconds, and otherwise the date read back would differ from the
    // one in memory.
    ASSERT_TRUE(written.GetCreationDate().IsValid()) << "an unset date becomes now";
    EXPECT_EQ(written.GetCreationDate().GetMillisecond(), 0);

    ProjectInfo read;
    // The path of the file itself is given here, while other tests pass the folder. Read takes
    // both.
    ASSERT_TRUE(read.Read(W(folder.Path() / "ProjectInfo.jpr")));
    EXPECT_EQ(read.GetProjectname(), U("\xc3\xa4rger"));
    EXPECT_EQ(read.GetOperator(), "Op");
    EXPECT_EQ(read.GetCreationDate(), written.GetCreationDate());
    EXPECT_EQ(read.GetCreationDateText(), written.GetCreationDate().Format("%Y-%m-%d %H:%M:%S"));
}

TEST(ProjectInfo, ParseCases) {
    struct Case {
        const char* behaviour;
        std::string text;
        bool result;
        const char* projectname;
        const char* location;
        const char* comment;
        const char* date;
    };
    // In the object form a missing text key empties its field, while the legacy array changes only
    // the fields it names. An array element counts for one key: {"Location": "L", "Projectname":
    // "X"} sets the project name to X and drops L. Parsing does not roll back: with the number 5
    // as Comment, P and L are already stored when it fails, and the date that follows is no longer
    // read. The date 2001-02-03 in a row means that the old date was kept.
    const Case cases[] = {
        {"object form, all keys", Document(R"({"Projectname": " P ", "Location": "\tL", "Comment": "C\n",
                                               "CreationDate": " 2012-05-03 14:22:10 "})"),
         true, "P", "L", "C", "2012-05-03 14:22:10"},
        {"object form, missing keys are empty, empty date kept", Document(R"({"Projectname": "P"})"), true,
         "P", "", "", "2001-02-03 04:05:06"},
        {"legacy array, first key by precedence",
         Document(R"([{"Projectname": "P"}, {"Location": "L", "Projectname": "X"}, {"Comment": "C"},
                     {"CreationDate": "2012-05-03 14:22:10"}])"),
         true, "X", "old location", "C", "2012-05-03 14:22:10"},
        {"legacy array element that is no object", Document(R"([{"Projectname": "P"}, 7])"), false, "P",
         "old location", "old comment", "2001-02-03 04:05:06"},
        {"missing Info keeps everything", R"({"ProjectInfo": "Sensing", "Product": "KD 700"})", true,
         "old name", "old location", "old comment", "2001-02-03 04:05:06"},
        {"Info of another type", Document("\"text\""), false, "old name", "old location", "old comment",
         "2001-02-03 04:05:06"},
        {"Product in other case", Document("{}", "\"kd 700\""), false, "old name", "old location",
         "old comment", "2001-02-03 04:05:06"},
        {"Product with a blank", Document("{}", "\"KD 700 \""), false, "old name", "old location",
         "old comment", "2001-02-03 04:05:06"},
        {"missing ProjectInfo", R"({"Product": "KD 700", "Info": {}})", false, "old name", "old location",
         "old comment", "2001-02-03 04:05:06"},
        {"number as Comment keeps earlier fields",
         Document(
             R"({"Projectname": "P", "Location": "L", "Comment": 5, "CreationDate": "2012-05-03 14:22:10"})"),
         false, "P", "L", "old comment", "2001-02-03 04:05:06"},
        {"boolean and null read as texts", Document(R"({"Projectname": true, "Location": null})"), true,
         "true", "", "", "2001-02-03 04:05:06"},
        {"unmatched date keeps the old one", Document(R"({"CreationDate": "3 May 2012"})"), true, "", "", "",
         "2001-02-03 04:05:06"},
        {"comments allowed", "// written by hand\n" + Document(R"({"Projectname": "P" /* inline */})"), true,
         "P", "", "", "2001-02-03 04:05:06"},
        {"not JSON", "{ProjectInfo", false, "old name", "old location", "old comment", "2001-02-03 04:05:06"},
        {"root is an array", "[1]", false, "old name", "old location", "old comment", "2001-02-03 04:05:06"},
    };
    // Each case starts from a freshly filled object, so fields set by one case cannot leak into
    // the next.
    for (const Case& c : cases) {
        ProjectInfo info = Filled();
        EXPECT_EQ(info.Parse(c.text), c.result) << c.behaviour;
        EXPECT_EQ(info.GetProjectname(), c.projectname) << c.behaviour;
        EXPECT_EQ(info.GetLocation(), c.location) << c.behaviour;
        EXPECT_EQ(info.GetComment(), c.comment) << c.behaviour;
        EXPECT_EQ(info.GetCreationDateText(), c.date) << c.behaviour;
    }
}

TEST(ProjectInfo, TooDeepNestingIsAnyOtherParseError) {
    for (const int levels : KdTest::DeepNestings) {
        ProjectInfo info = Filled();
        // The nested arrays are slipped in behind the product as an extra member. The empty Info
        // object would clear the project name if it were read, so the old name proves that the
        // document was refused before that.
        EXPECT_FALSE(info.Parse(Document("{}", "\"KD 700\", \"Deep\": " + KdTest::NestedArrays(levels))))
            << levels;
        EXPECT_EQ(info.GetProjectname(), "old name") << levels;
    }
}

TEST(ProjectInfo, LegacyAndInfoLessFilesAreRewrittenInObjectForm) {
    // The third text continues behind a nul byte. Its length, 20, is passed explicitly, because a
    // string made from the pointer alone would end at that nul and lose the tail.
    const struct {
        const char* behaviour;
        std::string text;
    } cases[] = {
        {"legacy array", Document(R"([{"Projectname": "P"}, {"Comment": "C"}])")},
        {"missing Info", R"({"ProjectInfo": "Sensing", "Product": "KD 700"})"},
        {"legacy array with a damaged tail",
         Document(R"([{"Projectname": "P"}])") + std::string("\0{\"Operator\": \"lost\"", 20)},
    };
    for (const auto& c : cases) {
        const ProjectFolder folder;
        WriteFileBytes(folder.Path() / "ProjectInfo.jpr", c.text);
        ProjectInfo info;
        // Read does more than fill the object here: it stores the original under the backup name
        // and then replaces the file with the object form.
        ASSERT_TRUE(info.Read(W(folder.Path()))) << c.behaviour;
        // What was read may not be all the file held: the original stays beside it.
        EXPECT_EQ(ReadFileBytes(folder.Path() / ProjectInfo::BackupFileName), c.text) << c.behaviour;
        // None of the three texts has a date, so it is set when the file is rewritten.
        EXPECT_TRUE(info.GetCreationDate().IsValid()) << c.behaviour;
        const std::string rewritten = ReadFileBytes(folder.Path() / "ProjectInfo.jpr");
        // Comment comes first in the sorted keys, so finding it right after Info shows the object
        // form and its indentation.
        EXPECT_NE(rewritten.find("   \"Info\" : {\n      \"Comment\" : \""), std::string::npos)
            << c.behaviour;
        for (const char* key :
             {"Comment", "CreationDate", "Customer", "Location", "Object", "Operator", "Projectname"})
            EXPECT_NE(rewritten.find(std::string("\"") + key + "\" : "), std::string::npos) << key;
        // Reading the new file must give the same values, including the date that was added, so
        // the rewrite is stable.
        ProjectInfo again;
        ASSERT_TRUE(again.Read(W(folder.Path())));
        EXPECT_EQ(again.GetProjectname(), info.GetProjectname());
        EXPECT_EQ(again.GetCreationDateText(), info.GetCreationDateText());
    }
}

TEST(ProjectInfo, DocumentEndsAtTheFirstNulByte) {
    const ProjectFolder folder;
    // The length 11 is explicit so that the bytes behind the first nul are written to the file.
    // They are not valid JSON, so Read would fail if it parsed beyond the nul.
    WriteFileBytes(folder.Path() / "ProjectInfo.jpr",
                   Document(R"({"Projectname": "P"})") + std::string("\0{not json", 11));
    ProjectInfo info;
    EXPECT_TRUE(info.Read(W(folder.Path())));
    EXPECT_EQ(info.GetProjectname(), "P");
}

TEST(ProjectInfo, BadFilesFailAndStayAsTheyWere) {
    // The oversized text is a valid document followed by 1048576 blanks, which JSON allows, so its
    // size alone is the reason for the failure. In the legacy array a number is refused just as in
    // the object form.
    const struct {
        const char* behaviour;
        std::string text;
    } cases[] = {
        {"not JSON", "not json at all"},
        {"wrong product", Document("[]", "\"KD 701\"")},
        {"number in the legacy array", Document(R"([{"Location": 3}])")},
        {"above one mebibyte", Document("{}") + std::string(1024 * 1024, ' ')},
        {"nested 10000 deep", Document("{}", "\"KD 700\", \"Deep\": " + KdTest::NestedArrays(10000))},
    };
    for (const auto& c : cases) {
        const ProjectFolder folder;
        WriteFileBytes(folder.Path() / "ProjectInfo.jpr", c.text);
        ProjectInfo info;
        EXPECT_FALSE(info.Read(W(folder.Path()))) << c.behaviour;
        // A failed Read neither repairs nor rewrites, so the user's bytes are still there for a
        // later attempt.
        EXPECT_EQ(ReadFileBytes(folder.Path() / "ProjectInfo.jpr"), c.text) << c.behaviour;
    }
    ProjectInfo info;
    const ProjectFolder folder;
    EXPECT_FALSE(info.Read(W(folder.Path()))) << "no file";
}

TEST(ProjectInfo, FailedWriteKeepsTheOldFile) {
    const ProjectFolder folder;
    ProjectInfo old;
    old.SetComment("old");
    ASSERT_TRUE(old.Write(W(folder.Path())));
    const std::string oldBytes = ReadFileBytes(folder.Path() / "ProjectInfo.jpr");

    // A file-size limit makes the write of the new text fail half-way.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call fails with an error that Write can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges. Sixteen bytes are far less than the new text needs.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ProjectInfo info;
    info.SetComment("new");
    // The result is kept and checked later, because the limit applies to the whole process and
    // would also cut off test output that goes to a file.
    const bool written = info.Write(W(folder.Path()));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    // The old bytes survive because the new text does not go straight into the existing file. The
    // half-written one must be gone too, which leaves a single entry in the folder.
    EXPECT_EQ(ReadFileBytes(folder.Path() / "ProjectInfo.jpr"), oldBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(ProjectInfo, WriteFailsOverAFolderAndWhereNoFolderIs) {
    const ProjectFolder folder;
    // The folder in the file's place is not empty, so it can be neither replaced by a file nor
    // removed by a plain rmdir.
    fs::create_directories(folder.Path() / "ProjectInfo.jpr" / "inside");
    ProjectInfo info;
    EXPECT_FALSE(info.Write(W(folder.Path())));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "ProjectInfo.jpr" / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
    // Write does not create a missing parent folder.
    EXPECT_FALSE(info.Write(W(folder.Path() / "missing" / "ProjectInfo.jpr")));
}

TEST(ProjectInfo, InfoFilePaths) {
    const ProjectFolder folder;
    // An empty path gives the bare file name, a folder gets the name appended, and a path ending
    // in .jpr is taken as it is, even if the file does not exist.
    EXPECT_EQ(ProjectInfo::MakeInfoFilePath(""), "ProjectInfo.jpr");
    EXPECT_EQ(ProjectInfo::MakeInfoFilePath(W(folder.Path())), W(folder.Path() / "ProjectInfo.jpr"));
    EXPECT_EQ(ProjectInfo::MakeInfoFilePath(W(folder.Path() / "other.jpr")), W(folder.Path() / "other.jpr"));

    // The empty path addresses the current folder.
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process. It is set back before the temporary folder
    // is removed, and the checks in between do not return early, so that line is reached even if
    // one fails.
    fs::current_path(folder.Path());
    ProjectInfo info;
    info.SetComment("here");
    EXPECT_TRUE(info.Write(""));
    ProjectInfo read;
    EXPECT_TRUE(read.Read(""));
    fs::current_path(previous);
    EXPECT_EQ(read.GetComment(), "here");
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "ProjectInfo.jpr"));
}

TEST(ProjectInfo, ClearAndUnsetDate) {
    ProjectInfo info = Filled();
    // Clear leaves the date invalid instead of setting it to now, and an invalid date reads as an
    // empty text. Only writing fills it in.
    info.Clear();
    EXPECT_EQ(info.GetProjectname(), "");
    EXPECT_EQ(info.GetComment(), "");
    EXPECT_FALSE(info.GetCreationDate().IsValid());
    EXPECT_EQ(info.GetCreationDateText(), "");
}
