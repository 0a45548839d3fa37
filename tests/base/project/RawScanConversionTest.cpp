#include "base/project/RawScanConversion.h"

#include "base/project/LocalProject.h"
#include "base/project/LocalScan.h"
#include "tests/base/project/ProjectFolder.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {
wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

std::string Hex(const std::string& bytes) {
    std::ostringstream out;
    for (const unsigned char c : bytes)
        out << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
    return out.str();
}

std::set<std::string> Files(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Sets the process-wide flag for one test.
class EmbedFlag {
public:
    explicit EmbedFlag(bool on) : previous_(EmbedRawScanFile) { EmbedRawScanFile = on; }
    ~EmbedFlag() { EmbedRawScanFile = previous_; }

private:
    bool previous_;
};
} // namespace

TEST(RawScanConversion, ConvertsBesideAndDeletesTheRawFile) {
    for (const bool embed : {false, true}) {
        const EmbedFlag flag(embed);
        const ProjectFolder folder;
        const fs::path raw = folder.Add("raw/RS_123456789_000020.zm");
        const std::string rawBytes = ReadFileBytes(raw);
        const fs::path target = folder.Path() / "RS_123456789_000020.zscan";

        EXPECT_EQ(ConvertRawScanFile(W(raw)), W(target)) << embed;
        EXPECT_EQ(Files(folder.Path()), std::set<std::string>{"RS_123456789_000020.zscan"}) << embed;
        EXPECT_EQ(Check("blob", target, "/Measuring/RawData/ScannerFile"), embed ? Hex(rawBytes) : "absent");
        EXPECT_EQ(ReadFileBytes(target).substr(0, 16), std::string("Talvo Measuring\0", 16));
    }
}

TEST(RawScanConversion, FailedConversionKeepsBothFiles) {
    const ProjectFolder folder;
    const fs::path raw = folder.Path() / "RS_123456789_000012.zm";
    fs::copy_file(fs::path(KdTest::BuildPath(PROJECT_FIXTURES)) / "raw/truncated.zm", raw);
    const fs::path existing = folder.Add("scans/RS_123456789_000012.zscan");
    const std::string rawBytes = ReadFileBytes(raw);
    const std::string existingBytes = ReadFileBytes(existing);

    EXPECT_EQ(ConvertRawScanFile(W(raw)), W(raw));
    EXPECT_EQ(ReadFileBytes(raw), rawBytes);
    EXPECT_EQ(ReadFileBytes(existing), existingBytes);
    EXPECT_EQ(Files(folder.Path()),
              (std::set<std::string>{"RS_123456789_000012.zm", "RS_123456789_000012.zscan"}));
}

TEST(RawScanConversion, OtherFilesAreNotConverted) {
    const ProjectFolder folder;
    const fs::path scan = folder.Add("scans/MyScan.zscan");
    EXPECT_EQ(ConvertRawScanFile(W(scan)), W(scan));
    EXPECT_EQ(ConvertRawScanFile(W(folder.Path() / "missing" / "x.zm")),
              W(folder.Path() / "missing" / "x.zm"));
}

TEST(RawScanConversion, ConvertToTargetHonoursOverwrite) {
    const ProjectFolder folder;
    const fs::path raw = folder.Add("raw/RS_123456789_000020.zm");
    const fs::path target = folder.Path() / "out.zscan";
    WriteFileBytes(target, "previous");

    EXPECT_FALSE(ConvertRawScanFileTo(W(raw), W(target), false));
    EXPECT_EQ(ReadFileBytes(target), "previous");
    EXPECT_TRUE(ConvertRawScanFileTo(W(raw), W(target), true));
    EXPECT_EQ(ReadFileBytes(target).substr(0, 15), "Talvo Measuring");
    EXPECT_TRUE(fs::exists(raw)) << "nothing is deleted";

    const fs::path broken = folder.Path() / "broken.zm";
    fs::copy_file(fs::path(KdTest::BuildPath(PROJECT_FIXTURES)) / "raw/truncated.zm", broken);
    const std::string converted = ReadFileBytes(target);
    EXPECT_FALSE(ConvertRawScanFileTo(W(broken), W(target), true));
    EXPECT_EQ(ReadFileBytes(target), converted);

    // Any other file is copied.
    const fs::path copy = folder.Path() / "copy.zscan";
    EXPECT_TRUE(ConvertRawScanFileTo(W(target), W(copy), false));
    EXPECT_EQ(ReadFileBytes(copy), converted);
    EXPECT_FALSE(ConvertRawScanFileTo(W(target), W(folder.Path() / "missing" / "x.zscan"), true));
    EXPECT_EQ(Files(folder.Path()),
              (std::set<std::string>{"RS_123456789_000020.zm", "out.zscan", "broken.zm", "copy.zscan"}));
}

TEST(RawScanConversion, ScanTakesTheConvertedName) {
    const ProjectFolder folder;
    folder.Add("raw/RS_123456789_000020.zm");
    LocalProject project(nullptr, W(folder.Path()));
    LocalScan scan("RS_123456789_000020.zm", &project, wxDateTime());
    scan.ConvertRaw();
    EXPECT_EQ(scan.GetFileName(), "RS_123456789_000020.zscan");
    EXPECT_TRUE(scan.IsEditable());
}
