#include "base/vis/gl/GLInfo.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>

namespace {

// Xlib's default error handler ends the process; while the query runs, an X
// error only marks the query as failed.
class XErrorTrap {
public:
    XErrorTrap() : previous_(XSetErrorHandler(&XErrorTrap::Handle)) { failed_ = false; }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    ~XErrorTrap() { XSetErrorHandler(previous_); }

    // Waits for the server's answers to everything sent so far.
    bool Failed(Display* display) const {
        XSync(display, False);
        return failed_;
    }

private:
    static int Handle(Display*, XErrorEvent*) {
        failed_ = true;
        return 0;
    }

    static inline bool failed_ = false;
    int (*previous_)(Display*, XErrorEvent*);
};

// The calling thread's current GLX context, put back on destruction; none
// stays none.
class CurrentContextKeeper {
public:
    CurrentContextKeeper()
        : display_(glXGetCurrentDisplay()), draw_(glXGetCurrentDrawable()),
          read_(glXGetCurrentReadDrawable()), context_(glXGetCurrentContext()) {}
    CurrentContextKeeper(const CurrentContextKeeper&) = delete;
    CurrentContextKeeper& operator=(const CurrentContextKeeper&) = delete;
    ~CurrentContextKeeper() {
        if (context_ && display_)
            glXMakeContextCurrent(display_, draw_, read_, context_);
    }

private:
    Display* display_;
    GLXDrawable draw_;
    GLXDrawable read_;
    GLXContext context_;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XFreer {
    void operator()(void* data) const { XFree(data); }
};

// A hidden 256 x 256 window with a single-buffered RGBA visual (24 colour
// bits, 16 depth bits) and a legacy context current on it: the legacy context
// answers GL_EXTENSIONS as one string, as the drivers of the era expect.
class QueryContext {
public:
    explicit QueryContext(Display* display) : display_(display) {
        int attributes[] = {GLX_RGBA,       GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                            GLX_DEPTH_SIZE, 16,           None};
        visual_.reset(glXChooseVisual(display_, DefaultScreen(display_), attributes));
        if (!visual_)
            return;
        const Window root = RootWindow(display_, visual_->screen);
        colormap_ = XCreateColormap(display_, root, visual_->visual, AllocNone);
        XSetWindowAttributes windowAttributes{};
        windowAttributes.colormap = colormap_;
        windowAttributes.border_pixel = 0;
        window_ = XCreateWindow(display_, root, 0, 0, 256, 256, 0, visual_->depth, InputOutput,
                                visual_->visual, CWColormap | CWBorderPixel, &windowAttributes);
        context_ = glXCreateContext(display_, visual_.get(), nullptr, True);
        if (context_ && window_)
            current_ = glXMakeCurrent(display_, window_, context_);
    }
    QueryContext(const QueryContext&) = delete;
    QueryContext& operator=(const QueryContext&) = delete;
    ~QueryContext() {
        if (current_)
            glXMakeCurrent(display_, None, nullptr);
        if (context_)
            glXDestroyContext(display_, context_);
        if (window_)
            XDestroyWindow(display_, window_);
        if (colormap_)
            XFreeColormap(display_, colormap_);
    }

    bool IsCurrent() const { return current_; }

private:
    Display* display_;
    std::unique_ptr<XVisualInfo, XFreer> visual_;
    Colormap colormap_ = 0;
    Window window_ = 0;
    GLXContext context_ = nullptr;
    bool current_ = false;
};

const char* GLText(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

} // namespace

GLInfo::GLInfo() { Query(); }

GLInfo::GLInfo(const DriverStrings& strings) { Fill(strings); }

bool GLInfo::Query() {
    const CurrentContextKeeper keeper;
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    int errorBase = 0;
    int eventBase = 0;
    if (!display || !glXQueryExtension(display.get(), &errorBase, &eventBase))
        return Fill({});
    const XErrorTrap trap;
    bool understood = false;
    {
        const QueryContext context(display.get());
        // The strings belong to the context: they are copied before it goes.
        if (context.IsCurrent() && !trap.Failed(display.get()))
            understood =
                Fill({GLText(GL_VENDOR), GLText(GL_RENDERER), GLText(GL_VERSION), GLText(GL_EXTENSIONS)});
    }
    // Errors of the clean-up arrive here, while the trap still holds.
    trap.Failed(display.get());
    return understood;
}

bool GLInfo::Fill(const DriverStrings& strings) {
    vendor_ = strings.vendor ? strings.vendor : "";
    renderer_ = strings.renderer ? strings.renderer : "";
    versionString_ = strings.version ? strings.version : "";
    extensions_ = SplitExtensions(strings.extensions);
    majorVersion_ = 0;
    minorVersion_ = 0;
    return strings.version && ParseVersion(versionString_, majorVersion_, minorVersion_);
}

bool GLInfo::ParseVersion(const std::string& text, int& major, int& minor) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    char dot = 0;
    if (in >> major && in.get(dot) && dot == '.' && in >> minor)
        return true;
    major = 0;
    minor = 0;
    return false;
}

std::set<std::string> GLInfo::SplitExtensions(const char* text) {
    std::set<std::string> names;
    if (!text)
        return names;
    constexpr const char* separators = " \t\r\n";
    const std::string all(text);
    for (std::size_t begin = all.find_first_not_of(separators); begin != std::string::npos;) {
        const std::size_t end = all.find_first_of(separators, begin);
        names.insert(all.substr(begin, end - begin));
        begin = all.find_first_not_of(separators, end);
    }
    return names;
}

std::string& GLInfo::GetReport(std::string& report) const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "##### OpenGL info #####\n"
        << "Version \t\t: " << majorVersion_ << "." << minorVersion_ << "\n"
        << "Vendor\t\t: " << vendor_ << "\n"
        << "Renderer\t\t: " << renderer_ << "\n"
        << "Version-Str\t: " << versionString_ << "\n"
        << "Extensions\t: \n";
    for (const std::string& name : extensions_)
        out << name << "\n";
    out << "#######################\n";
    report = out.str();
    return report;
}

bool IsOpenGLSufficient(const GLInfo& info) {
    if (info.GetMajorVersion() >= 3)
        return true;
    return info.GetMajorVersion() == 2 && info.GetMinorVersion() >= 1 &&
           (info.HasExtension("GL_ARB_framebuffer_object") || info.HasExtension("GL_EXT_framebuffer_object"));
}

bool AllowsFramebufferObjects(const GLInfo& info) {
    std::string vendor = info.GetVendor();
    std::transform(vendor.begin(), vendor.end(), vendor.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return vendor.find("intel") == std::string::npos;
}
