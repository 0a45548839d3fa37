// Under Xvfb: the driver query set against VTK's own report from the Python
// module in the same X server.

#include "base/vis/gl/GLInfo.h"
#include "tests/base/vis/gl/GLTestSupport.h"
#include "tests/support/Shell.h"

#include <GL/glx.h>

#include <array>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

// "OpenGL vendor string:  ..." and so on, from vtkRenderWindow.ReportCapabilities().
std::string VtkPythonReport() {
    const std::string command = std::string(KD_PYTHON) +
                                " -c \"import vtk; w = vtk.vtkRenderWindow(); w.SetOffScreenRendering(1); "
                                "w.Render(); print(w.ReportCapabilities())\"";
    return KdTest::CommandOutput(command);
}

std::string Field(const std::string& report, const std::string& name) {
    std::smatch match;
    const std::regex line("OpenGL " + name + " string: +([^\n]*)");
    return std::regex_search(report, match, line) ? match[1].str() : "";
}

TEST(GLInfoGui, AgreesWithVtksReportInTheSameServer) {
    const std::string report = VtkPythonReport();
    ASSERT_FALSE(Field(report, "vendor").empty()) << report;
    const GLInfo info;
    EXPECT_EQ(info.GetVendor(), Field(report, "vendor"));
    EXPECT_EQ(info.GetRenderer(), Field(report, "renderer"));
    int major = 0;
    int minor = 0;
    ASSERT_TRUE(GLInfo::ParseVersion(Field(report, "version"), major, minor));
    EXPECT_EQ(info.GetMajorVersion(), major);
    EXPECT_EQ(info.GetMinorVersion(), minor);
    EXPECT_TRUE(IsOpenGLSufficient(info));
    EXPECT_TRUE(info.HasExtension("GL_ARB_framebuffer_object"));
}

TEST(GLInfoGui, TwoQueriesInARowReportTheSame) {
    std::string first;
    std::string second;
    GLInfo().GetReport(first);
    GLInfo().GetReport(second);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("Vendor\t\t: Mesa"), std::string::npos) << first;
}

TEST(GLInfoGui, ThreadWithoutContextHasNoneAfterwards) {
    ASSERT_EQ(glXGetCurrentContext(), nullptr);
    const GLInfo info;
    EXPECT_NE(info.GetMajorVersion(), 0);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
}

class GLInfoWithLiveWindow : public LiveWindowTest {};

TEST_F(GLInfoWithLiveWindow, VtksCurrentContextIsCurrentAgainAfterwards) {
    window->MakeCurrent();
    const GLXContext context = glXGetCurrentContext();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    ASSERT_NE(context, nullptr);
    const GLInfo info;
    EXPECT_NE(info.GetMajorVersion(), 0);
    EXPECT_EQ(glXGetCurrentContext(), context);
    EXPECT_EQ(glXGetCurrentDrawable(), drawable);
    EXPECT_TRUE(window->IsCurrent());
    // VTK goes on drawing in it.
    const auto before = LivePicture();
    window->Render();
    EXPECT_EQ(LivePicture(), before);
}

} // namespace
