// The bytes a document holds of its file: the version it read, then each
// version it wrote itself, never another writer's; none after a header-only
// open.
#include "base/scan/RecordedFile.h"
#include "ZscanFixtures.h"
#include "base/scan/Scan.h"
#include "base/zscan/FileRewrite.h"
#include "base/zscan/StringData.h"

#include <H5Cpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RecordedFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder = ZscanFixtures::TempFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        path = folder / "scan.zscan";
        fs::copy_file(ZscanFixtures::Path("latest_8x8.zscan"), path);
    }

    // What the document would write back, as bytes.
    std::string Held(const HDF::Scan& scan) {
        const fs::path written = folder / "held.zscan";
        fs::remove(written);
        scan.GetRecordedFile().WriteTo(written);
        return Bytes(written);
    }

    fs::path folder;
    fs::path path;
};

} // namespace

TEST_F(RecordedFileTest, TheVersionReadAndEachVersionWrittenByTheDocument) {
    HDF::Scan scan;
    scan.Open(path.string(), true, false);
    const std::string read = Bytes(path);
    ASSERT_TRUE(scan.GetRecordedFile().IsHeld());
    EXPECT_EQ(Held(scan), read);

    // Opening aligned the document's sweeps; the bytes are the file's still.
    scan.AlignChannels();
    EXPECT_EQ(Held(scan), read);

    scan.userSettings.information["Comment"] = "own";
    ASSERT_TRUE(scan.WriteUserSettings());
    EXPECT_NE(Bytes(path), read);
    EXPECT_EQ(Held(scan), Bytes(path));

    // Another writer's version is not this document's: the bytes stay.
    const std::string own = Bytes(path);
    Json::Value information;
    information["Comment"] = "theirs";
    HDF::RewriteScanFile(path.string(), {"/UserSettings/Information"}, 64 * 1024, [&](H5::H5File& file) {
        H5::Group settings = file.openGroup("/UserSettings");
        HDF::WriteJsonDataSet(settings, "Information", information);
    });
    EXPECT_EQ(Held(scan), own);
}

TEST_F(RecordedFileTest, NoneAfterAHeaderOnlyOpen) {
    HDF::Scan scan;
    scan.Open(path.string(), true, true);
    EXPECT_FALSE(scan.GetRecordedFile().IsHeld());
    EXPECT_THROW(scan.GetRecordedFile().WriteTo(folder / "held.zscan"), std::exception);
    EXPECT_FALSE(fs::exists(folder / "held.zscan"));
}

TEST_F(RecordedFileTest, NoneOfAFileThatIsNoLongerTheVersionExpected) {
    const FileStamp before = FileStamp::Of(path.string());
    fs::copy_file(ZscanFixtures::Path("latest_quick.zscan"), folder / "other.zscan");
    fs::rename(folder / "other.zscan", path);
    EXPECT_FALSE(HDF::RecordedFile::Read(path.string(), before).IsHeld());
    EXPECT_TRUE(HDF::RecordedFile::Read(path.string(), FileStamp::Of(path.string())).IsHeld());
}
