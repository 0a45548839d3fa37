/*
 * Tests the building blocks of an archive part one by one: printing attribute values and headers,
 * choosing a content type from a path, converting between paths and file URLs, and printing a
 * part's header with its encoded data. The conversions run over tables of input and expected text.
 * The tests on reading a file capture the log as well, because a failed Prepare returns false and
 * leaves a record there.
 */
#include "ReportTestSupport.h"

#include "base/lua/report/Content.h"
#include "base/lua/report/FileUrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using MIME::Content;
namespace fs = std::filesystem;

TEST(Mime, AttributeValuesPrintBareTokensFirstThenPairs) {
    Content::AttribValues mixed;
    mixed["b"] = "1";
    // Indexing alone creates the entry, and without a value it prints as a bare token. The keys go
    // in unsorted to show that printing sorts them, tokens before pairs.
    mixed["c"];
    mixed["a2"] = "2";
    mixed["a"];
    Content::AttribValues boundary = Content::Multipart(Content::MultipartSubtype::related);
    // Quotes belong to the value, since printing adds none: a2=2 comes out bare, boundary="x"
    // keeps its own.
    boundary["boundary"] = "\"x\"";
    // Starts with a type token and a charset pair; Set has to clear both.
    Content::AttribValues replaced = Content::Text(Content::TextSubtype::html);
    replaced.Set("1.0");

    struct Case {
        const char* behaviour;
        Content::AttribValues values;
        const char* printed;
    } cases[] = {
        {"tokens in key order, then pairs in key order", mixed, "a;c;a2=2;b=1"},
        {"text carries a quoted utf8 charset", Content::Text(Content::TextSubtype::html),
         "text/html;charset=\"utf8\""},
        {"text with another charset",
         Content::Text(Content::TextSubtype::plain, Content::CharsetName::us_ascii),
         "text/plain;charset=\"us-ascii\""},
        {"image", Content::Image(Content::ImageSubtype::jpeg), "image/jpeg"},
        {"application", Content::Application(Content::ApplicationSubtype::octet_stream),
         "application/octet-stream"},
        {"multipart with its boundary", boundary, "multipart/related;boundary=\"x\""},
        {"encoding name", Content::Encoding(Content::TransferEncoding::eight_bit), "8bit"},
        {"Set leaves one bare token", replaced, "1.0"},
        {"empty values print nothing", Content::AttribValues(), ""},
    };
    for (Case& c : cases)
        EXPECT_EQ(c.values.ToString(), c.printed) << c.behaviour;
}

TEST(Mime, HeaderPrintsAttributesInTheirOrder) {
    Content::Header header;
    // Assigned in exactly the reverse of the printed order, so the output cannot follow the order
    // of assignment.
    header[Content::Attrib::Content_Type] = Content::Image(Content::ImageSubtype::png);
    header[Content::Attrib::Content_Transfer_Encoding].Set("base64");
    header[Content::Attrib::Content_Location].Set("file:///r/a.png");
    header[Content::Attrib::MIME_Version].Set("1.0");
    EXPECT_EQ(header.ToString(), "MIME-Version: 1.0\r\n"
                                 "Content-Location: file:///r/a.png\r\n"
                                 "Content-Transfer-Encoding: base64\r\n"
                                 "Content-Type: image/png\r\n");
    EXPECT_TRUE(header.Get(Content::Attrib::Content_ID).Values().empty());
    EXPECT_EQ(Enum<Content::Attrib>::GetTypeName(), "header-attribute");
    EXPECT_EQ(Enum<Content::TransferEncoding>::GetTypeName(), "Content-Encoding");
    EXPECT_EQ(Enum<Content::TransferEncoding>::FromString("quoted-printable").ToInt(), 1);
}

TEST(Mime, ContentTypeFollowsTheExtensionAsWritten) {
    // Letter case counts: .png gives image/png, while .PNG matches nothing and falls back to
    // application/octet-stream, as does a path without an extension. The text types carry the utf8
    // charset, which the others lack.
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/r/report.html", "text/html;charset=\"utf8\""},
        {"/r/page.htm", "text/html;charset=\"utf8\""},
        {"/r/notes.txt", "text/plain;charset=\"utf8\""},
        {"/r/list.xml", "text/xml;charset=\"utf8\""},
        {"/r/style.css", "text/css;charset=\"utf8\""},
        {"/r/a.png", "image/png"},
        {"/r/a.bmp", "image/bmp"},
        {"/r/a.gif", "image/gif"},
        {"/r/a.jpg", "image/jpeg"},
        {"/r/a.jpeg", "image/jpeg"},
        {"/r/a.mht", "multipart/related"},
        {"/r/a.mhtml", "multipart/related"},
        {"/r/a.exe", "application/octet-stream"},
        {"/r/a.raw", "application/octet-stream"},
        {"/r/capital.PNG", "application/octet-stream"},
        {"/r/capital.HTML", "application/octet-stream"},
        {"/r/no_extension", "application/octet-stream"},
        {"/r/archive.tar.gz", "application/octet-stream"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MIME::GetContentType(c.path), c.type) << c.path;
}

TEST(Mime, FileUrlsEscapeAndRoundTrip) {
    // The percent sign is escaped itself, so a%41.png becomes a%2541.png and one decoding gives
    // the name back. Letters outside ASCII are escaped byte by byte: \xc3\xa4 becomes %C3%A4.
    // Slashes and the characters ~ - _ . stay as they are.
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"/r/a b.png", "file:///r/a%20b.png"},
        {"/r/a%41.png", "file:///r/a%2541.png"},
        {"/r/x#y?.png", "file:///r/x%23y%3F.png"},
        {"/r/\xc3\xa4.png", "file:///r/%C3%A4.png"},
        {"/r/$HOME/~a-b_c.d", "file:///r/%24HOME/~a-b_c.d"},
        {"/r/./sub/../a.png", "file:///r/a.png"},
    };
    for (const Case& c : cases) {
        const std::string url = MIME::ToFileUrl(c.path);
        EXPECT_EQ(url, c.url) << c.path;
        // Dot segments are resolved on the way into the URL, so the way back gives the normal
        // form, /r/a.png for /r/./sub/../a.png.
        EXPECT_EQ(MIME::FileUrlToPath(url), fs::path(c.path).lexically_normal().string()) << c.path;
    }
    EXPECT_EQ(MIME::ToFileUrl("a.png"),
              "file://" + MIME::EscapeUrlPath((fs::current_path() / "a.png").string()));
    // The scheme and host are dropped, and the path is decoded and ends before the query.
    EXPECT_EQ(MIME::FileUrlToPath("http://host/a%20b?x#y"), "/a b");
}

TEST(Mime, RelativePathsAndReplacedNames) {
    const std::string cwd = fs::current_path().string();
    // The first argument names a file, and the result is relative to the folder holding it; an
    // empty one stands for the working folder.
    EXPECT_EQ(MIME::MakeRelativePath("/r/report.html", "/r/img/a.png"), "img/a.png");
    EXPECT_EQ(MIME::MakeRelativePath("/r/sub/report.html", "/r/a.png"), "../a.png");
    EXPECT_EQ(MIME::MakeRelativePath("", cwd + "/filelist.xml"), "filelist.xml");
    // The second argument lends only its last component; its folder is ignored.
    EXPECT_EQ(MIME::ReplaceFileName("/r/./report.html", "/elsewhere/filelist.xml"), "/r/filelist.xml");
    EXPECT_EQ(MIME::ReplaceFileName("", "filelist.xml"), cwd + "/filelist.xml");
}

TEST(Mime, ContentPrintsHeaderBlankLineAndEncodedData) {
    auto page = std::make_shared<MIME::BufferedContent>(*MIME::MakeFileContent("/r/p.html", false));
    // ToString encodes by this label, so 8bit turns the run of two LF into one CR LF and adds no
    // break at the end.
    page->GetHeader()[Content::Attrib::Content_Transfer_Encoding].Set("8bit");
    page->SetData("a\n\nb");
    EXPECT_EQ(page->ToString(), "Content-Location: file:///r/p.html\r\n"
                                "Content-Transfer-Encoding: 8bit\r\n"
                                "Content-Type: text/html;charset=\"utf8\"\r\n"
                                "\r\n"
                                "a\r\nb");

    MIME::BufferedContent picture(*MIME::MakeFileContent("/r/p.png", false));
    picture.SetData(std::string(57, '\0'));
    EXPECT_EQ(picture.ToString(), "Content-Location: file:///r/p.png\r\n"
                                  "Content-Transfer-Encoding: base64\r\n"
                                  "Content-Type: image/png\r\n"
                                  "\r\n" +
                                      std::string(76, 'A') + "\n");

    // Data must never leave under a label that does not describe it.
    picture.GetHeader()[Content::Attrib::Content_Transfer_Encoding].Set("quoted-printable");
    picture.SetData("M");
    EXPECT_EQ(picture.ToString(), "Content-Location: file:///r/p.png\r\n"
                                  "Content-Transfer-Encoding: base64\r\n"
                                  "Content-Type: image/png\r\n"
                                  "\r\n"
                                  "TQ==\n");
}

TEST(Mime, UnreadableFileKeepsItsDataAndIsLogged) {
    ReportTest::LogCapture log;
    // The blank shows that the log quotes the plain path and not its URL form with %20.
    const std::string missing = "/nonexistent/kd_report/a b.png";
    MIME::FileContent content(missing);
    content.SetData("kept");
    EXPECT_FALSE(content.Prepare());
    EXPECT_EQ(content.GetData(), "kept");
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, Log::Level(Log::error));
    EXPECT_NE(log.Records()[0].text.find("\"" + missing + "\""), std::string::npos) << log.Records()[0].text;
}

TEST(Mime, FileContentNeverReadsThroughALink) {
    ReportTest::LogCapture log;
    ReportTest::TempFolder folder;
    ReportTest::WriteFile(folder.Path() / "outside.png", "secret");
    // The target exists with readable text, so the refusal comes from the link itself.
    fs::create_symlink(folder.Path() / "outside.png", folder.Path() / "link.png");
    MIME::FileContent content((folder.Path() / "link.png").string());
    EXPECT_FALSE(content.Prepare());
    EXPECT_EQ(content.GetData(), "");
    EXPECT_EQ(log.Records().size(), 1u);
}

} // namespace
