#include "LuaTestSupport.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

const std::string kSnippets = KdTest::SourcePath("tests/base/lua/reference_snippets.lua");
const std::string kPatternSnippets = KdTest::SourcePath("tests/base/lua/pattern_snippets.lua");
const std::string kTableSnippets = KdTest::SourcePath("tests/base/lua/table_snippets.lua");
const std::string kFormatSnippets = KdTest::SourcePath("tests/base/lua/format_snippets.lua");

std::string ReferenceOutput(const std::string& snippets = kSnippets) {
    int status = 0;
    const std::string output = CommandOutput(std::string(LUA_REFERENCE) + " " + Quoted(snippets), &status);
    EXPECT_EQ(status, 0);
    return output;
}

// A German locale, where the C library writes and reads "2,5", made with
// localedef into a private folder for the duration of the test.
class GermanLocale {
public:
    GermanLocale() {
        int status = 0;
        CommandOutput("localedef -i de_DE -f UTF-8 " + Quoted(folder_.Path() / "de_DE.UTF-8") + " 2>&1",
                      &status);
        setenv("LOCPATH", folder_.Path().c_str(), 1);
        active_ = status == 0 && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;
    ~GermanLocale() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    bool Active() const { return active_; }

private:
    TempFolder folder_;
    bool active_ = false;
};

std::string Formatted(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

TEST(Reference, EnginePrintsWhatLua51Prints) {
    EngineFixture f;
    ASSERT_TRUE(f.engine.RunFile(wxString::FromUTF8(kSnippets), nullptr, nullptr)) << f.connector.Text();
    EXPECT_EQ(f.connector.Text(), ReferenceOutput());
}

// The snippets file run by the engine prints what lua5.1 prints, which is at
// least minimumSize bytes.
void ExpectReferenceOutput(const std::string& snippets, std::size_t minimumSize) {
    EngineFixture f;
    ASSERT_TRUE(f.engine.RunFile(wxString::FromUTF8(snippets), nullptr, nullptr)) << f.connector.Text();
    const std::string expected = ReferenceOutput(snippets);
    ASSERT_GT(expected.size(), minimumSize);
    EXPECT_EQ(f.connector.Text(), expected);
}

// The sandbox's own pattern functions, rep, unpack and xpcall on a table of
// subjects, patterns, replacements and malformed patterns.
TEST(Reference, SandboxStringFunctionsGiveLua51Results) { ExpectReferenceOutput(kPatternSnippets, 100000); }

// The sandbox's own table functions, collectgarbage, resume and wrap, the
// loaders' texts in pieces and the file handles' metatable.
TEST(Reference, SandboxTableCoroutineAndLoadFunctionsGiveLua51Results) {
    ExpectReferenceOutput(kTableSnippets, 3000);
}

// The sandbox's own string.format, os.date and reading functions on tables
// of conversions, numbers, strings, times, date formats and file contents.
TEST(Reference, SandboxFormatDateAndReadFunctionsGiveLua51Results) {
    ExpectReferenceOutput(kFormatSnippets, 50000);
}

TEST(Reference, GermanProcessLocaleChangesNothingInsideTheRun) {
    GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no de_DE.UTF-8 locale could be made with localedef";
    ASSERT_EQ(Formatted(2.5), "2,5") << "the locale is not in effect";
    EngineFixture f;
    LuaEngine::Variables outputs{{"n", ""}};
    ASSERT_TRUE(f.engine.RunFile(wxString::FromUTF8(kSnippets), nullptr, &outputs)) << f.connector.Text();
    EXPECT_EQ(outputs["n"], "2.5");
    EXPECT_EQ(Formatted(2.5), "2,5") << "the run must leave the process locale alone";
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(f.connector.Text(), ReferenceOutput());
}

} // namespace
