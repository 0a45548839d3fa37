#include "common/Version.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

// The program and the build must not disagree on the version: the number the
// build system gives the project is read from the root CMakeLists.txt.
TEST(Version, NumbersAreTheProjectVersionOfTheBuild) {
    std::ifstream in(KdTest::SourcePath("CMakeLists.txt"));
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    const std::string cmake = text.str();
    ASSERT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(\w+ VERSION (\d+)\.(\d+)\.(\d+))")));
    EXPECT_EQ(GetMajorVersion(), match[1].str());
    EXPECT_EQ(GetMinorVersion(), match[2].str());
    EXPECT_EQ(GetPatchVersion(), match[3].str());
}

// The full text, as the about box and the log show it: the version, its
// suffix, then build number and revision in parentheses.
TEST(Version, FullTextNamesVersionBuildAndRevision) {
    const std::string numbers = GetMajorVersion() + "." + GetMinorVersion() + "." + GetPatchVersion();
    std::smatch match;
    const std::string full = GetFullVersionString();
    ASSERT_TRUE(std::regex_match(full, match, std::regex(R"((\d+\.\d+\.\d+)(.*) \((\d+) ([0-9a-f]{7})\))")))
        << full;
    EXPECT_EQ(match[1].str(), numbers);
    EXPECT_EQ(match[2].str(), GetVersionSuffix());
    EXPECT_EQ(match[3].str(), GetBuildNumber());
    EXPECT_EQ(match[4].str(), GetRevision());
    EXPECT_TRUE(full.starts_with(GetVersionString()));
}
