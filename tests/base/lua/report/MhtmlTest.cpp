/*
 * Packs small report folders into single archives with Report::PackMhtml and judges them twice: a
 * Python script compares archive and folder, and searches of the raw text look for exact headers,
 * delimiters and data. The fixture provides a temporary folder with paths for report and archive,
 * and a separate working folder on which the order of the parts depends. Tests of a good archive
 * write files, call PackAndCheck and read the result; tests of a failure call PackMhtml directly
 * and look at its result, the log or the disk.
 */
#include "ReportTestSupport.h"

#include "base/lua/report/FileUrl.h"
#include "base/lua/report/MHTMLContainer.h"
#include "base/lua/report/PackMhtml.h"
#include "tests/support/Paths.h"
#include "tests/support/ScopeGuards.h"
#include "tests/support/UnprivilegedFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ReportTest::ReadFile;
using ReportTest::WriteFile;

// Holds an empty line, CR LF, lone LF and UTF-8 letters, so packing has line breaks to unify and
// bytes above 127 to keep.
const std::string PageText =
    "<html><body>\n\n<p>r\xc3\xa9sum\xc3\xa9</p>\r\n<img src=\"picture.png\"/>\n</body></html>\n";

// Packs the folder and has Python's email module check the archive against it.
void PackAndCheck(const fs::path& folder, const fs::path& archive, const std::string& mainPage) {
    ASSERT_TRUE(Report::PackMhtml(folder.string(), archive.string()));
    EXPECT_EQ(ReportTest::RunProgram({KD_PYTHON, KdTest::SourcePath("tests/base/lua/report/check_mhtml.py"),
                                      archive.string(), folder.string(), mainPage}),
              0);
}

// Before packing, the file list sits in the working folder, and that
// location decides its place among the parts. A working folder whose path
// sorts after the report folder puts the file list last wherever the tests run.
fs::path WorkingFolderAfter(const fs::path& temp) {
    fs::create_directories(temp / "zz");
    return temp / "zz";
}

// Members are built in the order declared, which matters: the paths and the working folder derive
// from temp. Destruction runs backwards, so the working folder guard ends before the temporary
// folder does.
class Mhtml : public ::testing::Test {
protected:
    ReportTest::TempFolder temp;
    fs::path folder = temp.Path() / "report";
    fs::path archive = temp.Path() / "reflectors.mht";
    KdTest::ScopedWorkingFolder workingFolder{WorkingFolderAfter(temp.Path())};
};

TEST_F(Mhtml, PageAndPictureGiveThreePartsInLocationOrder) {
    WriteFile(folder / "report.html", PageText);
    WriteFile(folder / "picture.png", ReportTest::RandomBytes(5000, 1));
    PackAndCheck(folder, archive, "report.html");

    const std::string text = ReadFile(archive);
    const std::string pictureUrl = MIME::ToFileUrl((folder / "picture.png").string());
    // A relative name resolves against the working folder, so this is the location below zz by
    // which the file list is sorted, while the archive prints it with a location in the report
    // folder.
    const std::string listUrl = MIME::ToFileUrl("filelist.xml");
    const auto page = text.find("Content-Location: " + MIME::ToFileUrl((folder / "report.html").string()));
    const auto picture = text.find("Content-Location: " + pictureUrl);
    const auto list = text.find("Content-Location: " + MIME::ToFileUrl((folder / "filelist.xml").string()));
    ASSERT_NE(page, std::string::npos);
    ASSERT_NE(picture, std::string::npos);
    ASSERT_NE(list, std::string::npos);
    EXPECT_LT(page, std::min(picture, list));
    // The file list keeps the place of the location it was added with.
    EXPECT_EQ(picture < list, pictureUrl < listUrl);
}

TEST_F(Mhtml, ContainerHeaderLinesAndClosingDelimiter) {
    WriteFile(folder / "report.html", PageText);
    PackAndCheck(folder, archive, "report.html");
    const std::string text = ReadFile(archive);
    const std::string boundary = text.substr(text.find("boundary=\"") + 10, 42);
    // The boundary value in the header follows a quote, not two dashes, so the search finds the
    // first real delimiter. Before it stand the header lines, the blank line ending them, and the
    // CR LF that MIME counts as part of the delimiter.
    EXPECT_EQ(text.substr(0, text.find("--" + boundary)), "MIME-Version: 1.0\r\n"
                                                          "Content-Transfer-Encoding: 8bit\r\n"
                                                          "Content-Type: multipart/related;boundary=\"" +
                                                              boundary + "\"\r\n\r\n\r\n");
    EXPECT_EQ(boundary.substr(0, 10), "_NextPart_");
    EXPECT_TRUE(text.ends_with("\r\n\r\n--" + boundary + "--\r\n"));
}

TEST_F(Mhtml, NamesThatNeedEscapingRoundTrip) {
    WriteFile(folder / "report.html", PageText);
    // "a%41.png" must not be read as "aA.png".
    WriteFile(folder / "a%41.png", "percent");
    // Both files exist together, so decoding the percent sign once too often would give two parts
    // one name.
    WriteFile(folder / "aA.png", "capital A");
    WriteFile(folder / "with blank.png", "blank");
    WriteFile(folder / "hash#.png", "hash");
    WriteFile(folder / "\xc3\xa4.png", "umlaut");
    WriteFile(folder / "amp&<q\".png", "xml specials");
    WriteFile(folder / "sub" / ".hidden.dat", "hidden");
    PackAndCheck(folder, archive, "report.html");
}

TEST(MhtmlEdgeCases, FoldersPackAsDesigned) {
    // Three zero bytes encode to AAAA, so 57 of them give 19 groups or 76 characters; a 58th byte
    // is left over and becomes AA==.
    const std::string line76(76, 'A');
    struct Case {
        const char* behaviour;
        std::vector<std::pair<std::string, std::string>> files;
        std::string mainPage; // "-": none
        // Some of these texts take in the bytes around a part's data: CR LF CR LF closes its
        // header, and CR LF with two dashes opens the next delimiter. So "a\n\n\nb\r\n\r\n" must
        // shrink to exactly "a\r\nb\r\n" between them.
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"the file list names the page as main file, the picture and itself",
         {{"report.html", PageText}, {"picture.png", "png"}},
         "report.html",
         {"<o:MainFile HRef=\"report.html\"/>\r\n", "<o:File HRef=\"picture.png\"/>\r\n",
          "<o:File HRef=\"filelist.xml\"/>\r\n"},
         {}},
        {"a picture in capitals is octet-stream in base64",
         {{"report.html", PageText}, {"picture.PNG", "png"}},
         "report.html",
         {"picture.PNG\r\nContent-Transfer-Encoding: base64\r\nContent-Type: application/octet-stream\r\n"},
         {"image/png"}},
        {"a page in capitals is no main content",
         {{"page.HTML", PageText}},
         "-",
         {"page.HTML\r\nContent-Transfer-Encoding: base64\r\nContent-Type: application/octet-stream\r\n"},
         {"<o:MainFile", "text/html"}},
        {"an empty folder gives only the file list",
         {},
         "-",
         {"Content-Type: text/xml;charset=\"utf8\"\r\n\r\n"
          "<xml xmlns:o=\"urn:schemas-microsoft-com:office:office\">\r\n"
          "<o:File HRef=\"filelist.xml\"/>\r\n"
          "</xml>\r\n\r\n--"},
         {"<o:MainFile"}},
        {"57 bytes give one base64 line of 76",
         {{"a.dat", std::string(57, '\0')}},
         "-",
         {"\r\n\r\n" + line76 + "\n\r\n--"},
         {}},
        {"58 bytes give a second line ending in ==",
         {{"b.dat", std::string(58, '\0')}},
         "-",
         {"\r\n\r\n" + line76 + "\nAA==\n\r\n--"},
         {}},
        {"blank lines of the page are lost",
         {{"report.html", "a\n\n\nb\r\n\r\n"}},
         "report.html",
         {"\r\n\r\na\r\nb\r\n\r\n--"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ReportTest::TempFolder temp;
        const fs::path folder = temp.Path() / "report";
        // The row without files writes nothing, so the folder has to be made here.
        fs::create_directories(folder);
        const KdTest::ScopedWorkingFolder workingFolder(WorkingFolderAfter(temp.Path()));
        for (const auto& [name, data] : c.files)
            WriteFile(folder / name, data);
        PackAndCheck(folder, temp.Path() / "r.mht", c.mainPage);
        const std::string text = ReadFile(temp.Path() / "r.mht");
        for (const std::string& expected : c.present)
            EXPECT_NE(text.find(expected), std::string::npos) << expected;
        for (const std::string& unexpected : c.absent)
            EXPECT_EQ(text.find(unexpected), std::string::npos) << unexpected;
    }
}

TEST_F(Mhtml, LinksAreNeitherFollowedNorPacked) {
    const fs::path outside = temp.Path() / "outside";
    WriteFile(outside / "secret.png", "outside");
    WriteFile(folder / "report.html", PageText);
    fs::create_symlink(outside / "secret.png", folder / "linked.png");
    fs::create_directories(folder / "sub");
    fs::create_directory_symlink(outside, folder / "sub" / "linked_folder");
    PackAndCheck(folder, archive, "report.html");
    // Picture data is packed as base64, so the search looks for the name of the outside file and
    // not for its contents.
    EXPECT_EQ(ReadFile(archive).find("secret"), std::string::npos);
    EXPECT_EQ(ReadFile(outside / "secret.png"), "outside");
}

TEST_F(Mhtml, PageHoldingTheBoundaryGetsANewOne) {
    // The generator is never seeded; seeding it here makes the next
    // boundary known in advance.
    std::srand(1234);
    const std::string drawn = MIME::MultipartSeparator().GetBoundary();
    WriteFile(folder / "report.html", "<html>\n--" + drawn + "\n--" + drawn + "--\n</html>\n");
    // Rewinds the generator so that packing draws the same boundary first and has to reject it.
    // Another std::rand call before that draw would break the setup.
    std::srand(1234);
    PackAndCheck(folder, archive, "report.html");
    // The quotes restrict the search to the header, as the page text still contains the rejected
    // boundary.
    EXPECT_EQ(ReadFile(archive).find("boundary=\"" + drawn + "\""), std::string::npos);
}

TEST_F(Mhtml, TwoDocumentsOfOneRunDifferAndEveryRunStartsTheSame) {
    const std::string program = KdTest::BuildPath(FIRST_BOUNDARIES);
    const fs::path first = temp.Path() / "first.txt";
    const fs::path second = temp.Path() / "second.txt";
    // Separate processes are needed, since the tests here share one generator and one of them
    // seeds it.
    ASSERT_EQ(ReportTest::RunProgram({program}, first.string()), 0);
    ASSERT_EQ(ReportTest::RunProgram({program}, second.string()), 0);
    std::istringstream lines(ReadFile(first));
    std::string one, two;
    std::getline(lines, one);
    std::getline(lines, two);
    EXPECT_EQ(one.size(), 42u);
    EXPECT_NE(one, two);
    // C's rand without a seed behaves as after srand(1), so two fresh processes draw the same
    // boundaries.
    EXPECT_EQ(ReadFile(first), ReadFile(second));
}

TEST_F(Mhtml, FailedWriteLeavesTheOldTargetUntouched) {
    WriteFile(folder / "report.html", PageText);
    WriteFile(folder / "big.dat", ReportTest::RandomBytes(200000, 3));
    WriteFile(archive, "old archive");

    // A file size limit makes the write fail like a full disk.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The default action of SIGXFSZ ends the process; ignored, the signal leaves the write to fail
    // with an error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit drops; a process without privileges could not raise a lowered hard limit
    // again.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool packed = Report::PackMhtml(folder.string(), archive.string());
    // Both settings go back before the first expectation, so the limit cannot cut short a failure
    // message or a later test.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(packed);
    EXPECT_EQ(ReadFile(archive), "old archive");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"report", "reflectors.mht", "zz"}))
        << "a temporary file was left behind";
}

TEST_F(Mhtml, MissingFoldersFail) {
    WriteFile(folder / "report.html", PageText);
    EXPECT_FALSE(Report::PackMhtml(folder.string(), (temp.Path() / "missing" / "r.mht").string()));
    // Capture begins after the first failure, so the single record expected below belongs to the
    // missing report folder.
    ReportTest::LogCapture log;
    EXPECT_FALSE(Report::PackMhtml((temp.Path() / "missing").string(), archive.string()));
    EXPECT_FALSE(fs::exists(archive));
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, Log::Level(Log::error));
}

TEST_F(Mhtml, UnreadableFileBecomesAnEmptyPartAndAnErrorRecord) {
    WriteFile(folder / "report.html", PageText);
    WriteFile(folder / "locked.png", "locked");
    fs::permissions(folder / "locked.png", fs::perms::none);
    ReportTest::LogCapture log;
    bool packed = false;
    {
        // Root reads a file whatever its mode bits say, so packing runs under this guard; the
        // block ends it before the archive is read back.
        const KdTest::UnprivilegedFiles unprivileged(temp.Path());
        packed = Report::PackMhtml(folder.string(), archive.string());
    }
    ASSERT_TRUE(packed);

    const std::string text = ReadFile(archive);
    const std::string emptyPart =
        "Content-Location: " + MIME::ToFileUrl((folder / "locked.png").string()) +
        "\r\nContent-Transfer-Encoding: base64\r\nContent-Type: image/png\r\n\r\n\r\n--";
    EXPECT_NE(text.find(emptyPart), std::string::npos);
    int errors = 0;
    for (const auto& record : log.Records())
        errors +=
            record.level == Log::Level(Log::error) && record.text.find("locked.png") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

} // namespace
