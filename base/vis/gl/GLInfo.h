#pragma once

#include <set>
#include <string>

// What OpenGL driver the machine offers, asked before any render window exists
// through a hidden context of its own. Immutable after construction; nothing
// keeps one longer than the function that made it.
class GLInfo {
public:
    // The driver's strings as glGetString hands them over; null where it gave none.
    struct DriverStrings {
        const char* vendor = nullptr;
        const char* renderer = nullptr;
        const char* version = nullptr;
        const char* extensions = nullptr;
    };

    // Queries the driver. Never fails: what cannot be read stays empty or 0.
    GLInfo();
    // Takes strings that were read elsewhere, for callers that already hold them.
    explicit GLInfo(const DriverStrings& strings);

    bool HasExtension(const std::string& name) const { return extensions_.contains(name); }
    // Fills report with the multi-line text for the log and for support and returns it.
    std::string& GetReport(std::string& report) const;

    const std::string& GetVendor() const { return vendor_; }
    const std::string& GetRenderer() const { return renderer_; }
    const std::string& GetVersionString() const { return versionString_; }
    int GetMajorVersion() const { return majorVersion_; }
    int GetMinorVersion() const { return minorVersion_; }
    const std::set<std::string>& GetExtensions() const { return extensions_; }

    // "major.minor" from the start of a GL_VERSION text; false and 0.0 unless
    // it begins with integer, '.', integer.
    static bool ParseVersion(const std::string& text, int& major, int& minor);
    // The names of a GL_EXTENSIONS text, split at blanks, tabs, CR and LF.
    static std::set<std::string> SplitExtensions(const char* text);

private:
    // True when the version string was present and understood.
    bool Query();
    bool Fill(const DriverStrings& strings);

    std::string vendor_;
    std::string renderer_;
    std::string versionString_;
    int majorVersion_ = 0;
    int minorVersion_ = 0;
    std::set<std::string> extensions_;
};

// The driver the program needs: OpenGL 3.0, or OpenGL 2.1 with either
// framebuffer-object extension. Start-up warns the user when this is false.
bool IsOpenGLSufficient(const GLInfo& info);

// Whether off-screen drawing may use framebuffer objects with this driver:
// not with one whose vendor text names Intel in any case.
bool AllowsFramebufferObjects(const GLInfo& info);
