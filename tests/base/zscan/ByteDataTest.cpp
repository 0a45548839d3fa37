#include "ZscanFixtures.h"

#include "base/zscan/ByteData.h"
#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/StagedReplace.h"
#include "base/zscan/StringData.h"
#include "tests/support/Capture.h"

#include <H5Cpp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {
const std::string AudioComment = "/UserSettings/AudioComment";

std::string ScratchCopy(const std::string& name) {
    const auto file = ZscanFixtures::TempFolder(name) / "scan.zscan";
    std::filesystem::copy_file(ZscanFixtures::Path("v2.1.0.0.zscan"), file);
    return file.string();
}

std::vector<std::string> Names(const std::string& path, const std::string& group) {
    const H5::H5File file = HDF::OpenScanFile(path, false);
    const H5::Group g = file.openGroup(group);
    std::vector<std::string> names;
    for (hsize_t i = 0; i < g.getNumObjs(); ++i)
        names.push_back(g.getObjnameByIdx(i));
    return names;
}

TEST(Blob, AudioCommentIsCreatedReplacedAndRemoved) {
    const std::string path = ScratchCopy("audio");
    EXPECT_TRUE(HDF::ReadAudioComment(path).empty());
    ASSERT_TRUE(HDF::WriteBlob(path, AudioComment, {1, 2, 3}));
    EXPECT_EQ(HDF::ReadAudioComment(path), (HDF::Bytes{1, 2, 3}));
    ASSERT_TRUE(HDF::WriteBlob(path, AudioComment, {9, 8}));
    EXPECT_EQ(HDF::ReadAudioComment(path), (HDF::Bytes{9, 8}));
    EXPECT_EQ(Names(path, "/UserSettings"),
              (std::vector<std::string>{"Application", "AudioComment", "Information", "Markers", "Modules"}));
    ASSERT_TRUE(HDF::RemoveObject(path, AudioComment));
    EXPECT_TRUE(HDF::ReadAudioComment(path).empty());
    EXPECT_FALSE(HDF::RemoveObject(path, AudioComment));
}

// Most scans have no audio comment, and the fixture has no Nested group:
// looking for either finds nothing and logs nothing.
TEST(Blob, MissingOptionalDatasetIsNoLoggedFailure) {
    const std::string path = ScratchCopy("missing");
    auto writer = std::make_shared<KdTest::RecordingWriter>();
    const auto previous = Log::SetWriter(writer, false);
    EXPECT_TRUE(HDF::ReadAudioComment(path).empty());
    HDF::Bytes bytes{1};
    EXPECT_FALSE(HDF::ReadBlobFromFile(path, "/Nested/Blob", bytes));
    EXPECT_EQ(bytes, HDF::Bytes{1});
    if (previous)
        Log::SetWriter(previous, false);
    else
        Log::ResetWriter();
    EXPECT_TRUE(writer->records.empty()) << writer->records.front().text;
}

TEST(Blob, ScannerFileCreatesOnlyTheGroupsOfItsPath) {
    const std::string path = ScratchCopy("scanner_file");
    const auto before = Names(path, "/");
    ASSERT_TRUE(HDF::WriteBlob(path, "/Measuring/RawData/ScannerFile", {7}));
    EXPECT_EQ(Names(path, "/"), before);
    EXPECT_EQ(Names(path, "/Measuring/RawData"), (std::vector<std::string>{"ScannerFile", "X", "Y"}));
    ASSERT_TRUE(HDF::WriteBlob(path, "/New/Deeper/Blob", {5, 6}));
    HDF::Bytes bytes;
    ASSERT_TRUE(HDF::ReadBlobFromFile(path, "/New/Deeper/Blob", bytes));
    EXPECT_EQ(bytes, (HDF::Bytes{5, 6}));
}

TEST(Blob, EmptyBytesAreRefusedAndTheOldBlobStays) {
    const std::string path = ScratchCopy("empty_blob");
    ASSERT_TRUE(HDF::WriteBlob(path, AudioComment, {4, 4}));
    EXPECT_FALSE(HDF::WriteBlob(path, AudioComment, {}));
    EXPECT_EQ(HDF::ReadAudioComment(path), (HDF::Bytes{4, 4}));
}

TEST(Blob, FromStreamAndFromFile) {
    const std::string path = ScratchCopy("stream_blob");
    std::istringstream stream("0123456789");
    stream.seekg(4);
    ASSERT_TRUE(HDF::WriteBlobFromStream(path, AudioComment, stream, 0));
    EXPECT_EQ(HDF::ReadAudioComment(path), (HDF::Bytes{'4', '5', '6', '7', '8', '9'}));
    std::istringstream counted("abcdef");
    ASSERT_TRUE(HDF::WriteBlobFromStream(path, AudioComment, counted, 2));
    EXPECT_EQ(HDF::ReadAudioComment(path), (HDF::Bytes{'a', 'b'}));
    std::istringstream tooShort("ab");
    EXPECT_FALSE(HDF::WriteBlobFromStream(path, AudioComment, tooShort, 5));

    const auto source = std::filesystem::path(path).parent_path() / "comment.wav";
    std::ofstream(source, std::ios::binary) << "RIFF";
    ASSERT_TRUE(HDF::WriteBlobFromFile(path, AudioComment, source.string()));
    EXPECT_EQ(HDF::ReadAudioComment(path), (HDF::Bytes{'R', 'I', 'F', 'F'}));
    EXPECT_FALSE(HDF::WriteBlobFromFile(path, AudioComment, (source.string() + ".missing")));
}

TEST(Blob, NotAScanFileGivesFalse) {
    const auto file = ZscanFixtures::TempFolder("not_scan") / "plain.txt";
    std::ofstream(file) << "text";
    EXPECT_FALSE(HDF::WriteBlob(file.string(), AudioComment, {1}));
    HDF::Bytes bytes{1};
    EXPECT_FALSE(HDF::ReadBlobFromFile(file.string(), AudioComment, bytes));
    EXPECT_EQ(bytes, HDF::Bytes{1});
}

TEST(StagedReplace, FailedCreationLeavesTheOldObject) {
    const std::string path = ScratchCopy("staged");
    {
        H5::H5File file = HDF::OpenScanFile(path, true);
        H5::Group settings = file.openGroup("/UserSettings");
        EXPECT_THROW(HDF::ReplaceObject(settings, "Information",
                                        [](H5::Group& group, const std::string& name) {
                                            HDF::WriteStringDataSet(group, name, "{}");
                                            throw H5::DataSetIException("test", "failed half way");
                                        }),
                     H5::Exception);
    }
    EXPECT_EQ(Names(path, "/UserSettings"),
              (std::vector<std::string>{"Application", "Information", "Markers", "Modules"}));
    const H5::H5File file = HDF::OpenScanFile(path, false);
    EXPECT_NE(HDF::ReadStringDataSet(file.openGroup("/UserSettings"), "Information").find("ScanName"),
              std::string::npos);
}

} // namespace
