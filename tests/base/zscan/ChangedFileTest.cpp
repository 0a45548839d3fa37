// Settings saves of a document whose file another writer saved since the
// document read or wrote it: refused until the user chooses to overwrite, and
// no save at all on the way out when nothing changed since the last one.
#include "ZscanFixtures.h"

#include "base/scan/Scan.h"
#include "base/zscan/ByteData.h"
#include "base/zscan/FileRewrite.h"
#include "base/zscan/StringData.h"

#include <H5Cpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;
using SaveKind = HDF::SaveKind;
using Outcome = HDF::SaveResult::Outcome;

class ChangedFile : public testing::Test {
protected:
    void SetUp() override {
        const fs::path folder =
            ZscanFixtures::TempFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        path = (folder / "scan.zscan").string();
        fs::copy_file(ZscanFixtures::Path("latest_8x8.zscan"), path);
    }

    // A save of another program: the file's Information rewritten, as that
    // program's writer would, without this process's documents knowing.
    void SaveElsewhere(const std::string& comment) {
        Json::Value information;
        information["Comment"] = comment;
        HDF::RewriteScanFile(path, {"/UserSettings/Information"}, 64 * 1024, [&](H5::H5File& file) {
            H5::Group settings = file.openGroup("/UserSettings");
            HDF::WriteJsonDataSet(settings, "Information", information);
        });
    }

    // The comment the file holds, as a fresh reader finds it.
    std::string StoredComment() const {
        HDF::Scan read;
        read.Open(path, true, true);
        return read.userSettings.information["Comment"].asString();
    }

    std::string path;
};

TEST_F(ChangedFile, ADocumentAloneSavesAgainAndAgainWithoutRefusal) {
    HDF::Scan scan;
    scan.Open(path, true, true);
    for (const char* comment : {"first", "second", "third"}) {
        scan.userSettings.information["Comment"] = comment;
        const HDF::SaveResult result = scan.WriteUserSettings();
        ASSERT_EQ(result.outcome, Outcome::Saved) << result.why;
        EXPECT_EQ(StoredComment(), comment);
    }
    scan.userSettings.information["Comment"] = "on the way out";
    EXPECT_EQ(scan.WriteUserSettings(SaveKind::OnlyIfChanged).outcome, Outcome::Saved);
    EXPECT_EQ(StoredComment(), "on the way out");
}

TEST_F(ChangedFile, ASaveOverAnotherWritersSaveIsRefusedUntilOverwriteIsChosen) {
    HDF::Scan scan;
    scan.Open(path, true, true);
    SaveElsewhere("theirs");
    scan.permittivity = 9.5f;
    scan.userSettings.information["Comment"] = "mine";
    const fs::file_time_type before = fs::last_write_time(path);
    // Each kind of save that would write finds the other version.
    for (const SaveKind kind : {SaveKind::Checked, SaveKind::OnlyIfChanged}) {
        const HDF::SaveResult refused = scan.WriteUserSettings(kind);
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.outcome, Outcome::ChangedElsewhere);
        EXPECT_NE(refused.why.find("was changed by another program or window"), std::string::npos)
            << refused.why;
        EXPECT_EQ(StoredComment(), "theirs");
        EXPECT_EQ(fs::last_write_time(path), before);
    }
    const HDF::SaveResult overwritten = scan.WriteUserSettings(SaveKind::Unchecked);
    ASSERT_EQ(overwritten.outcome, Outcome::Saved) << overwritten.why;
    EXPECT_EQ(StoredComment(), "mine");
    // The file is this document's version now.
    scan.userSettings.information["Comment"] = "mine again";
    EXPECT_TRUE(scan.WriteUserSettings());
    EXPECT_EQ(StoredComment(), "mine again");
}

TEST_F(ChangedFile, NothingChangedSinceTheLastSaveWritesNothingOnTheWayOut) {
    HDF::Scan scan;
    scan.Open(path, true, true);
    scan.userSettings.information["Comment"] = "mine";
    ASSERT_TRUE(scan.WriteUserSettings());
    SaveElsewhere("theirs, later");
    const fs::file_time_type before = fs::last_write_time(path);
    EXPECT_EQ(scan.WriteUserSettings(SaveKind::OnlyIfChanged).outcome, Outcome::Unchanged);
    EXPECT_EQ(fs::last_write_time(path), before);
    EXPECT_EQ(StoredComment(), "theirs, later");
    // Nor with what the file held when it was read: a document opened and
    // left as it was.
    HDF::Scan untouched;
    untouched.Open(path, true, true);
    SaveElsewhere("theirs, last");
    EXPECT_EQ(untouched.WriteUserSettings(SaveKind::OnlyIfChanged).outcome, Outcome::Unchanged);
    EXPECT_EQ(StoredComment(), "theirs, last");
    // A change made after the save is written, or asked about.
    scan.userSettings.markers.drillholes.items.emplace_back(5.0, 6.0);
    EXPECT_EQ(scan.WriteUserSettings(SaveKind::OnlyIfChanged).outcome, Outcome::ChangedElsewhere);
}

// Documents of one process write on the user's behalf (the project page's
// comment, the audio comment): the open document's save goes on as before.
TEST_F(ChangedFile, WritesOfThisProcessAreNoOtherWritersChange) {
    HDF::Scan open;
    open.Open(path, true, true);
    HDF::Scan page;
    page.Open(path, true, true);
    page.userSettings.information["Comment"] = "from the project page";
    ASSERT_TRUE(page.WriteUserSettings());
    ASSERT_TRUE(HDF::WriteBlob(path, "/UserSettings/AudioComment", HDF::Bytes(64, 7)));
    ASSERT_GE(open.AddSnapshot("2024-01-02 10:00:00", open.userSettings), 0);
    open.userSettings.information["Comment"] = "from the analysis page";
    EXPECT_EQ(open.WriteUserSettings().outcome, Outcome::Saved);
    EXPECT_EQ(StoredComment(), "from the analysis page");
    EXPECT_EQ(HDF::ReadAudioComment(path), HDF::Bytes(64, 7));
    EXPECT_EQ(open.GetSnapshotByName("2024-01-02 10:00:00").name, "2024-01-02 10:00:00");
}

// A snapshot copies the file as it is, the other writer's settings too; the
// document still knows that its settings are not the file's.
TEST_F(ChangedFile, ASnapshotOverAnotherWritersSaveKeepsTheRefusal) {
    HDF::Scan scan;
    scan.Open(path, true, true);
    SaveElsewhere("theirs");
    ASSERT_GE(scan.AddSnapshot("2024-01-02 10:00:00", scan.userSettings), 0);
    EXPECT_EQ(StoredComment(), "theirs");
    scan.userSettings.information["Comment"] = "mine";
    EXPECT_EQ(scan.WriteUserSettings().outcome, Outcome::ChangedElsewhere);
}

// The settings with a snapshot of them: both or neither.
TEST_F(ChangedFile, ASnapshotSavedWithTheSettingsIsRefusedWithThemOverAnotherWritersSave) {
    HDF::Scan scan;
    scan.Open(path, true, true);
    const int snapshots = scan.GetSnapshotCount();
    SaveElsewhere("theirs");
    scan.userSettings.information["Comment"] = "mine";
    const HDF::SaveResult refused =
        scan.WriteUserSettingsAndSnapshot("2024-01-02 10:00:00", scan.userSettings);
    EXPECT_EQ(refused.outcome, Outcome::ChangedElsewhere) << refused.why;
    EXPECT_EQ(scan.GetSnapshotCount(), snapshots);
    EXPECT_EQ(StoredComment(), "theirs");

    HDF::Scan fresh;
    fresh.Open(path, true, true);
    fresh.userSettings.information["Comment"] = "mine";
    const HDF::SaveResult saved =
        fresh.WriteUserSettingsAndSnapshot("2024-01-02 10:00:00", fresh.userSettings);
    ASSERT_EQ(saved.outcome, Outcome::Saved) << saved.why;
    EXPECT_EQ(fresh.GetSnapshotCount(), snapshots + 1);
    EXPECT_EQ(fresh.GetSnapshotByName("2024-01-02 10:00:00").name, "2024-01-02 10:00:00");
    EXPECT_EQ(StoredComment(), "mine");
}

TEST_F(ChangedFile, ACopyTakenOverIsWrittenWhole) {
    HDF::Scan scan;
    scan.Open(path, true, true);
    SaveElsewhere("theirs");
    const std::string copy = (fs::path(path).parent_path() / "copy.zscan").string();
    fs::copy_file(path, copy);
    scan.TakeFile(copy);
    // Even on the way out: the copy holds the other writer's settings.
    EXPECT_EQ(scan.WriteUserSettings(SaveKind::OnlyIfChanged).outcome, Outcome::Saved);
    HDF::Scan read;
    read.Open(copy, true, true);
    EXPECT_EQ(read.userSettings, scan.userSettings);
    EXPECT_EQ(StoredComment(), "theirs");
}

TEST(FileStamp, TellsVersionsOfAPathApart) {
    const fs::path folder = ZscanFixtures::TempFolder("stamps");
    const std::string file = (folder / "file").string();
    EXPECT_EQ(FileStamp::Of(file), FileStamp());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("one", out);
    std::fclose(out);
    const FileStamp first = FileStamp::Of(file);
    EXPECT_NE(first, FileStamp());
    EXPECT_EQ(FileStamp::Of(file), first);
    // A mode change leaves the contents: the same version.
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(FileStamp::Of(file), first);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    // A new file of the same size and time renamed over it is another.
    const std::string other = (folder / "other").string();
    fs::copy_file(file, other);
    fs::last_write_time(other, fs::last_write_time(file));
    fs::rename(other, file);
    EXPECT_NE(FileStamp::Of(file), first);
}

} // namespace
