/*
 * Checks how Lua scripts read a scan file and get at its metadata. Before each test of the fixture
 * a Python tool writes a small scan, h5py reads its stored metadata for comparison, and a plain
 * text file is put beside it. The tests then run Lua snippets through the engine and look at the
 * globals named in the outputs map, or at the text the connector collected. The last test uses an
 * engine of its own instead of the fixture.
 */
#include "LuaTestSupport.h"

#include "common/JsonText.h"
#include "tests/support/Paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// A small image scan written by our h5py generator, and its stored metadata
// as h5py reads it.
class ScanScript : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        CommandOutput(std::string(KD_PYTHON) + " " + Quoted(KdTest::SourcePath("tools/make_zscan.py")) +
                          " scan " + Quoted(scanFile) + " --kind 4x4 --samples 16 --ascans 16",
                      &status);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a scan
        // that was not written.
        ASSERT_EQ(status, 0);
        storedMetaData =
            CommandOutput(std::string(KD_PYTHON) +
                              " -c \"import h5py, sys; "
                              "sys.stdout.write(h5py.File(sys.argv[1], 'r')['Measuring/MetaData'][()]"
                              ".decode('utf-8'))\" " +
                              Quoted(scanFile),
                          &status);
        ASSERT_EQ(status, 0);
        WriteFile(textFile, "plain text, not a scan\n");
    }

    TempFolder folder;
    // The name holds a letter outside ASCII, which has to survive the shell, Python and the Lua
    // string. The folder is declared first because both paths are built from it.
    const std::string scanFile = (folder.Path() / "scän.zscan").string();
    const std::string textFile = (folder.Path() / "notes.txt").string();
    std::string storedMetaData;
    EngineFixture f;
};

TEST_F(ScanScript, MetaDataIsWhatTheFileStores) {
    LuaEngine::Variables outputs{{"meta", ""}, {"same", ""}};
    ASSERT_TRUE(f.Run("local s = Scan() s:ReadScanFile('" + scanFile +
                          "') meta = s:GetMetaData() "
                          "local h = Scan:new() h:ReadHdfFile('" +
                          scanFile + "') same = tostring(h:GetMetaData() == meta)",
                      outputs))
        << f.connector.Text();
    ASSERT_FALSE(storedMetaData.empty());
    EXPECT_EQ(ParseJsonText(outputs["meta"]), ParseJsonText(storedMetaData));
    EXPECT_EQ(outputs["same"], "true");
}

TEST_F(ScanScript, TextFileRaisesAndKeepsTheOldDocument) {
    LuaEngine::Variables outputs{{"before", ""}, {"ok", ""}, {"error", ""}, {"after", ""}};
    // pcall gets the function and its object as two arguments, since a colon call would run before
    // pcall could catch its error.
    ASSERT_TRUE(f.Run("local s = Scan() s:ReadScanFile('" + scanFile + "') before = s:GetMetaData() " +
                          "local done, e = pcall(s.ReadScanFile, s, '" + textFile +
                          "') ok, error = tostring(done), e after = s:GetMetaData()",
                      outputs))
        << f.connector.Text();
    EXPECT_EQ(outputs["ok"], "false");
    EXPECT_EQ(outputs["error"],
              "Lua::Scan::ReadScanFile: invalid file! (" + textFile + ")\nUnknown file type");
    EXPECT_EQ(outputs["after"], outputs["before"]);
    // Two null documents would also be equal, so this rules out a match of nothing.
    EXPECT_NE(outputs["after"], "null\n");
}

TEST_F(ScanScript, UncaughtReadErrorEndsTheRun) {
    LuaEngine::Variables outputs;
    EXPECT_FALSE(f.Run("Scan():ReadScanFile('" + textFile + "')", outputs));
    EXPECT_THAT(f.connector.Text(), ::testing::StartsWith("Lua error (runtime error): "));
    EXPECT_THAT(f.connector.Text(),
                ::testing::HasSubstr("invalid file! (" + textFile + ")\nUnknown file type"));
}

TEST(ScanObject, WithoutConnectorIsInvalidAndDoesNothing) {
    RecordingConnector connector;
    LuaEngine engine(&connector);
    LuaEngine::Variables outputs{{"v", ""}};
    // select('#') counts the returned values: 0 means none at all, where a returned nil would give
    // 1.
    ASSERT_TRUE(engine.Run("v = select('#', Scan():GetMetaData())", nullptr, &outputs));
    EXPECT_EQ(outputs["v"], "0");
    EXPECT_EQ(connector.Text(), "");
}

} // namespace
