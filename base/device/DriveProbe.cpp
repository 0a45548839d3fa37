#include "base/device/DriveProbe.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {
namespace fs = std::filesystem;

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (stream >> field)
        fields.push_back(field);
    return fields;
}

std::string ReadFirstLine(const fs::path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

// One mountinfo line split into what the watcher needs; false for a line too
// short or with a broken escape.
struct MountLine {
    std::string deviceNumber; // "major:minor"
    std::string mountRoot;    // the folder of the file system that is mounted
    std::string mountPoint;
};

bool ParseMountLine(const std::string& line, MountLine& mount) {
    const std::vector<std::string> fields = SplitFields(line);
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    // Five fixed fields before the optional ones and the separator, then the
    // file-system type and the source.
    if (separator == fields.end() || separator - fields.begin() < 6 || fields.end() - separator < 3)
        return false;
    mount.deviceNumber = fields[2];
    return DecodeOctalEscapes(fields[3], mount.mountRoot) &&
           DecodeOctalEscapes(fields[4], mount.mountPoint) && !mount.mountPoint.empty() &&
           mount.mountPoint[0] == '/';
}

// A block device counts as removable when it or its disk says so, or when it
// hangs below a USB or MMC host (card readers often report 0).
bool IsRemovableNode(const fs::path& probeRoot, const fs::path& node) {
    if (ReadFirstLine(node / "removable") == "1" || ReadFirstLine(node.parent_path() / "removable") == "1")
        return true;
    for (const fs::path& part : node.lexically_relative(probeRoot)) {
        const std::string name = part.string();
        if (name.rfind("usb", 0) == 0 || name.rfind("mmc", 0) == 0)
            return true;
    }
    return false;
}

std::map<std::string, std::string> ReadLabels(const fs::path& folder) {
    std::map<std::string, std::string> labels;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(entry->path(), linkError);
        std::string label;
        if (linkError || !fs::exists(entry->path(), linkError) ||
            !DecodeHexEscapes(entry->path().filename().string(), label))
            continue;
        labels.emplace(target.filename().string(), label);
    }
    return labels;
}

} // namespace

bool DecodeOctalEscapes(const std::string& text, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            decoded += text[i];
            continue;
        }
        if (i + 3 >= text.size())
            return false;
        int value = 0;
        for (size_t k = 1; k <= 3; ++k) {
            const char c = text[i + k];
            if (c < '0' || c > '7')
                return false;
            value = value * 8 + (c - '0');
        }
        if (value > 255)
            return false;
        decoded += static_cast<char>(value);
        i += 3;
    }
    return true;
}

bool DecodeHexEscapes(const std::string& text, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            decoded += text[i];
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x')
            return false;
        const int high = HexDigit(text[i + 2]);
        const int low = HexDigit(text[i + 3]);
        if (high < 0 || low < 0)
            return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 3;
    }
    return true;
}

std::string ProbeRootFromEnvironment() {
    const char* root = std::getenv("KD_PROBE_ROOT");
    return root ? root : "";
}

std::vector<MountedDrive> SystemDriveProbe::ListDrives() {
    const fs::path root = probeRoot_.empty() ? fs::path("/") : fs::path(probeRoot_);
    std::error_code error;
    const fs::path canonicalRoot = fs::weakly_canonical(root, error);
    std::ifstream mountinfo(root / "proc/self/mountinfo");
    std::vector<MountedDrive> drives;
    std::set<std::string> seenDevices;
    std::map<std::string, std::string> labels;
    bool labelsRead = false;
    std::string line;
    while (std::getline(mountinfo, line)) {
        MountLine mount;
        // A bind mount of a subfolder is no drive of its own.
        if (!ParseMountLine(line, mount) || mount.mountRoot != "/" ||
            !seenDevices.insert(mount.deviceNumber).second)
            continue;
        MountedDrive drive;
        drive.root = mount.mountPoint;
        std::error_code nodeError;
        const fs::path node = fs::canonical(root / "sys/dev/block" / mount.deviceNumber, nodeError);
        if (!nodeError) {
            drive.device = node.filename().string();
            drive.removable = IsRemovableNode(canonicalRoot, node);
        }
        if (drive.removable) {
            if (!labelsRead)
                labels = ReadLabels(root / "dev/disk/by-label");
            labelsRead = true;
            if (const auto found = labels.find(drive.device); found != labels.end())
                drive.label = found->second;
        }
        drives.push_back(std::move(drive));
    }
    std::sort(drives.begin(), drives.end(),
              [](const MountedDrive& a, const MountedDrive& b) { return a.root < b.root; });
    return drives;
}
