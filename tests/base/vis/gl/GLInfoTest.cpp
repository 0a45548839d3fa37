// Headless: the driver strings are handed in, or no X display is reachable.

#include "base/vis/gl/GLInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

namespace {

TEST(GLInfoParse, VersionIsIntegerDotIntegerAtTheStart) {
    const struct {
        const char* text;
        int major;
        int minor;
        bool understood;
    } cases[] = {
        {"4.6.0 Vendor 123", 4, 6, true},
        {"1.4.0 build", 1, 4, true},
        {"3", 0, 0, false},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, true},
        {"  2.1 legacy", 2, 1, true},
        {"Mesa 4.5", 0, 0, false},
        {"", 0, 0, false},
    };
    for (const auto& c : cases) {
        int major = -1;
        int minor = -1;
        EXPECT_EQ(GLInfo::ParseVersion(c.text, major, minor), c.understood) << c.text;
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST(GLInfoParse, ExtensionsSplitAtBlanksTabsAndLineEnds) {
    const std::set<std::string> two{"GL_ARB_a", "GL_EXT_b"};
    const struct {
        const char* name;
        const char* text;
        std::set<std::string> names;
    } cases[] = {
        {"one blank, no trailing blank", "GL_ARB_a GL_EXT_b", two},
        {"doubled blanks and trailing CR LF", "GL_ARB_a  GL_EXT_b \r\n", two},
        {"tabs, leading separators, duplicates", "\t GL_EXT_b\tGL_ARB_a GL_EXT_b", two},
        {"empty", "", {}},
        {"null", nullptr, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GLInfo::SplitExtensions(c.text), c.names) << c.name;
}

TEST(GLInfoReport, ListsFieldsAndExtensionsInByteOrder) {
    const GLInfo info({"Vendor X", "Renderer Y", "4.5 (Core Profile)", "GL_b GL_B GL_a"});
    std::string report;
    EXPECT_EQ(&info.GetReport(report), &report);
    EXPECT_EQ(report, "##### OpenGL info #####\n"
                      "Version \t\t: 4.5\n"
                      "Vendor\t\t: Vendor X\n"
                      "Renderer\t\t: Renderer Y\n"
                      "Version-Str\t: 4.5 (Core Profile)\n"
                      "Extensions\t: \n"
                      "GL_B\nGL_a\nGL_b\n"
                      "#######################\n");
    EXPECT_TRUE(info.HasExtension("GL_a"));
    EXPECT_FALSE(info.HasExtension("gl_a"));
}

// Runs with DISPLAY unset for its lifetime.
class NoDisplay {
public:
    NoDisplay() {
        if (const char* display = std::getenv("DISPLAY"))
            saved_ = display;
        unsetenv("DISPLAY");
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;
    ~NoDisplay() {
        if (saved_)
            setenv("DISPLAY", saved_->c_str(), 1);
    }

private:
    std::optional<std::string> saved_;
};

TEST(GLInfoReport, FailedQueryGivesEmptyFieldsAndTheEmptyReport) {
    const NoDisplay noDisplay;
    const GLInfo info;
    EXPECT_EQ(info.GetVendor(), "");
    EXPECT_EQ(info.GetMajorVersion(), 0);
    EXPECT_TRUE(info.GetExtensions().empty());
    std::string report = "old text";
    EXPECT_EQ(info.GetReport(report), "##### OpenGL info #####\n"
                                      "Version \t\t: 0.0\n"
                                      "Vendor\t\t: \n"
                                      "Renderer\t\t: \n"
                                      "Version-Str\t: \n"
                                      "Extensions\t: \n"
                                      "#######################\n");
    EXPECT_FALSE(IsOpenGLSufficient(info));
}

TEST(GLInfoRequirement, ThreeOrTwoPointOneWithAFramebufferExtension) {
    const struct {
        const char* name;
        const char* version;
        const char* extensions;
        bool sufficient;
    } cases[] = {
        {"2.1 with only the EXT extension", "2.1", "GL_EXT_framebuffer_object", true},
        {"2.1 with only the ARB extension", "2.1 Mesa", "GL_ARB_framebuffer_object", true},
        {"2.1 without either", "2.1", "GL_ARB_texture_float", false},
        {"2.0 with both", "2.0", "GL_ARB_framebuffer_object GL_EXT_framebuffer_object", false},
        {"3.0 without either", "3.0", "", true},
        {"unreadable version 0.0", "OpenGL", "GL_ARB_framebuffer_object", false},
        {"1.4", "1.4.0 build", "GL_EXT_framebuffer_object", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenGLSufficient(GLInfo({"v", "r", c.version, c.extensions})), c.sufficient) << c.name;
}

TEST(GLInfoRequirement, FramebufferObjectsRefusedForAnIntelVendor) {
    const struct {
        const char* vendor;
        bool allowed;
    } cases[] = {
        {"Intel", false},
        {"INTEL Corporation", false},
        {"Mesa/X.org on intel hardware", false},
        {"Int el", true},
        {"Mesa", true},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllowsFramebufferObjects(GLInfo({c.vendor, "r", "4.5", ""})), c.allowed) << c.vendor;
}

} // namespace
