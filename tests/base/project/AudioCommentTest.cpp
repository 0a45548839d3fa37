/*
 * Checks where AudioComment puts its temporary wav file and when it refuses to write one. The name
 * given to the constructor decides the path, so two objects with one name share a file, and the
 * tests read that file back by path after SetAudioBuffer. Refusals are checked three ways: the
 * returned false, the logged message and the files left untouched.
 */
#include "base/project/AudioComment.h"

#include "base/project/PrivateTempDir.h"
#include "tests/base/project/LogCapture.h"
#include "tests/base/project/ProjectFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<std::uint8_t>;

fs::path TempPath(const audio::AudioComment& comment) {
    return fs::path(comment.GetTempFileName().utf8_string());
}

// Built from a range, so a zero byte inside the buffer does not end the text.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
} // namespace

TEST(AudioComment, TemporaryFileLivesInThePrivateFolder) {
    const audio::AudioComment comment("Scan07");
    const fs::path path = TempPath(comment);
    EXPECT_EQ(path.filename(), "Scan07.wav");
    EXPECT_EQ(path.parent_path(), PrivateTempDir());
    struct stat info {};
    // The folder has to exist already, although this test writes no buffer. The mask drops the
    // file type bits and leaves the permissions: access for the owner alone.
    ASSERT_EQ(::stat(PrivateTempDir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(comment.GetTempFileName(), comment.GetTempFileName());
}

TEST(AudioComment, WritesTheBytesUnchangedAndTheLaterWriteWins) {
    const audio::AudioComment first("shared name");
    const audio::AudioComment second("shared name");
    const Bytes notAWav = {'n', 'o', 't', 0, 'w', 'a', 'v', 0xff};
    ASSERT_TRUE(first.SetAudioBuffer(notAWav));
    EXPECT_EQ(ReadFileBytes(TempPath(first)), AsText(notAWav));
    const Bytes shorter = {'R', 'I'};
    ASSERT_TRUE(second.SetAudioBuffer(shorter));
    EXPECT_EQ(TempPath(first), TempPath(second));
    // Writing 2 bytes over the first 2 of 8 would leave the old tail behind them.
    EXPECT_EQ(ReadFileBytes(TempPath(first)), "RI") << "replacing, not overwriting in place";
}

TEST(AudioComment, EmptyBufferIsRefusedAndLeavesTheFile) {
    const audio::AudioComment comment("kept");
    ASSERT_TRUE(comment.SetAudioBuffer({1, 2, 3}));
    // Captured only from here, so the message belongs to the refused write.
    const LogCapture log;
    EXPECT_FALSE(comment.SetAudioBuffer({}));
    EXPECT_TRUE(log.Text().Contains("Empty audio comment buffer"));
    EXPECT_EQ(ReadFileBytes(TempPath(comment)), "\x01\x02\x03");
}

TEST(AudioComment, NamesThatAreNoPlainFileNameAreRefused) {
    for (const char* name : {"", ".", "..", "a/b", "../escape"}) {
        // A fresh capture for each name keeps an earlier message from satisfying a later check.
        const LogCapture log;
        EXPECT_FALSE(audio::AudioComment(name).SetAudioBuffer({1})) << name;
        EXPECT_TRUE(log.Text().Contains("Unable to open temporary wav file")) << name;
    }
    // This is where "../escape" would end up if it were joined to the private folder.
    EXPECT_FALSE(fs::exists(PrivateTempDir().parent_path() / "escape.wav"));
}

TEST(AudioComment, PlantedLinkIsNotFollowed) {
    const ProjectFolder folder;
    const fs::path victim = folder.Path() / "victim.txt";
    WriteFileBytes(victim, "precious");
    const audio::AudioComment comment("planted");
    std::error_code error;
    // A file left at this path would make create_symlink throw; the error code lets the removal
    // pass when there is none.
    fs::remove(TempPath(comment), error);
    fs::create_symlink(victim, TempPath(comment));

    const LogCapture log;
    EXPECT_FALSE(comment.SetAudioBuffer({'x'}));
    EXPECT_TRUE(log.Text().Contains("Unable to open temporary wav file"));
    EXPECT_EQ(ReadFileBytes(victim), "precious");
    // Removes the link itself, not its target, so that later writes under this name are not
    // refused.
    fs::remove(TempPath(comment));
}
