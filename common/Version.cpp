#include "common/Version.h"

#include "common/BuildVersion.h"

#include <sstream>

namespace {
template <typename T> std::string Text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

std::string GetRevision() { return Text(BuildVersion::Revision); }
std::string GetMajorVersion() { return Text(BuildVersion::Major); }
std::string GetMinorVersion() { return Text(BuildVersion::Minor); }
std::string GetPatchVersion() { return Text(BuildVersion::Patch); }
std::string GetBuildNumber() { return Text(BuildVersion::Build); }
std::string GetVersionSuffix() { return Text(BuildVersion::Suffix); }

std::string GetVersionString() {
    return GetMajorVersion() + "." + GetMinorVersion() + "." + GetPatchVersion() + GetVersionSuffix();
}

std::string GetFullVersionString() {
    return GetVersionString() + " (" + GetBuildNumber() + " " + GetRevision() + ")";
}
