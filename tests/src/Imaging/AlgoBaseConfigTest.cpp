#include "TpxTestSupport.h"

#include "src/Imaging/AlgoBase.h"
#include "tests/support/ScopeGuards.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class AlgoBaseConfig : public TpxStateTest {
protected:
    void SetUp() override {
        TpxStateTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("tpx-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        TpxStateTest::TearDown();
    }
    std::string WriteFile(const std::string& name, const std::string& content) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    std::filesystem::path dir_;
};

// Exposes the protected overlay reader.
struct OverlayReader : TPX::AlgoBase {
    using TPX::AlgoBase::ParseActiveOverlays;
};

TEST_F(AlgoBaseConfig, KeyNames) {
    EXPECT_EQ(TPX::AlgoBase::jObjNameGlobal, "Global");
    EXPECT_EQ(TPX::AlgoBase::jPrmNameTimeZero, "TimeZero");
    EXPECT_EQ(TPX::AlgoBase::jPrmNamePermittivity, "Permittivity");
    EXPECT_EQ(TPX::AlgoBase::jPrmNameOverlays, "Overlays");
}

TEST_F(AlgoBaseConfig, SetConfigString) {
    EXPECT_TRUE(TPX::AlgoBase::SetConfigString(R"({"Global": {"TimeZero": 3}})"));
    EXPECT_EQ(TPX::AlgoBase::GetConfigString(), R"({"Global": {"TimeZero": 3}})");

    EXPECT_FALSE(TPX::AlgoBase::SetConfigString(""));
    EXPECT_FALSE(TPX::Logger::GetInstance().HasErrors()) << "an empty text is refused silently";

    EXPECT_FALSE(TPX::AlgoBase::SetConfigString("{"));
    EXPECT_THAT(Errors(), ElementsAre("Failed to parse config string:\n* Line 1, Column 2\n"
                                      "  Missing '}' or object member name\n\n"));
    EXPECT_EQ(TPX::AlgoBase::jsonConfig, R"({"Global": {"TimeZero": 3}})") << "a refused text keeps the old";
}

TEST_F(AlgoBaseConfig, SetCalibrationString) {
    EXPECT_TRUE(TPX::AlgoBase::SetCalibrationString(R"({"RF": {"TX1RX1": {"Factor": 0.95}}})"));
    EXPECT_FALSE(TPX::AlgoBase::SetCalibrationString("{\"RF\": }"));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], StartsWith("Failed to parse calibration string:\n* Line 1"));
    EXPECT_EQ(TPX::AlgoBase::GetCalibrationString(), R"({"RF": {"TX1RX1": {"Factor": 0.95}}})");
    EXPECT_TRUE(TPX::AlgoBase::GetConfigString().empty()) << "the two texts are separate";
}

TEST_F(AlgoBaseConfig, LoadConfigFile) {
    struct Case {
        const char* behaviour;
        std::string content;
        bool written; // false: the path names no file
        bool result;
        std::string config;
        std::size_t errors;
    } cases[] = {
        {"a good file becomes the configuration", R"({"Clipper": {}})", true, true, R"({"Clipper": {}})", 0},
        {"text ends at the first NUL", std::string("{}\0garbage", 10), true, true, "{}", 0},
        {"a missing file changes nothing", "", false, false, "previous", 0},
        {"an empty file leaves an empty text", "", true, false, "", 0},
        {"a broken file is kept and logged", "{ 1 }", true, false, "{ 1 }", 1},
    };
    for (const auto& c : cases) {
        TPX::AlgoBase::jsonConfig = "previous";
        TPX::Logger::GetInstance().ClearErrorList();
        const std::string path =
            c.written ? WriteFile("kernel.cfg", c.content) : (dir_ / "none.cfg").string();
        EXPECT_EQ(TPX::AlgoBase::LoadConfigFile(path), c.result) << c.behaviour;
        EXPECT_EQ(TPX::AlgoBase::jsonConfig, c.config) << c.behaviour;
        EXPECT_EQ(Errors().size(), c.errors) << c.behaviour;
        if (c.errors) {
            EXPECT_THAT(Errors()[0], StartsWith("Failed to parse config file (" + path + "):\n* Line 1"));
        }
    }
}

TEST_F(AlgoBaseConfig, EmptyPathReadsKernelCfgOfTheCurrentFolder) {
    WriteFile("kernel.cfg", R"({"Global": {}})");
    const KdTest::ScopedWorkingFolder working(dir_);
    EXPECT_TRUE(TPX::AlgoBase::LoadConfigFile(""));
    EXPECT_EQ(TPX::AlgoBase::jsonConfig, R"({"Global": {}})");
}

TEST_F(AlgoBaseConfig, OverlaysKeepEnabledLayersInOrder) {
    const OverlayReader reader;
    std::vector<TPX::AlgoBase::Overlay> layers{{"stale", 1.0f, 1.0f}};
    EXPECT_TRUE(reader.ParseActiveOverlays(R"([
        {"Enabled": false, "Name": "a", "Thickness": 0.2, "Permittivity": 9.0},
        {"Name": "b", "Thickness": 0.1, "Permittivity": 4.5},
        {"Enabled": true, "Name": "c", "Thickness": 1, "Permittivity": 6}])",
                                           layers));
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].Name, "b");
    EXPECT_FLOAT_EQ(layers[0].Thickness, 0.1f);
    EXPECT_FLOAT_EQ(layers[0].Permittivity, 4.5f);
    EXPECT_EQ(layers[1].Name, "c");
    EXPECT_FLOAT_EQ(layers[1].Thickness, 1.0f);

    EXPECT_TRUE(reader.ParseActiveOverlays("", layers));
    EXPECT_TRUE(layers.empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AlgoBaseConfig, OverlayErrors) {
    struct Case {
        const char* behaviour;
        const char* text;
        const char* error;
        std::size_t layersKept;
    } cases[] = {
        {"text that does not parse", "[{",
         "AlgoBase::ParseOverlays: Failed to parse JSON overlay string:\n* Line", 0},
        {"root is no array", R"({"Name": "a"})", "AlgoBase::ParseOverlays: Invalid JSON overlay format!", 0},
        {"a value of the wrong type", R"([{"Name": "a"}, {"Name": "b", "Thickness": "thick"}])",
         "AlgoBase::ParseOverlays: JSON Exception - ", 1},
    };
    const OverlayReader reader;
    for (const auto& c : cases) {
        TPX::Logger::GetInstance().ClearErrorList();
        std::vector<TPX::AlgoBase::Overlay> layers;
        EXPECT_FALSE(reader.ParseActiveOverlays(c.text, layers)) << c.behaviour;
        ASSERT_EQ(Errors().size(), 1u) << c.behaviour;
        EXPECT_THAT(Errors()[0], StartsWith(c.error)) << c.behaviour;
        EXPECT_EQ(layers.size(), c.layersKept) << c.behaviour;
    }
}

} // namespace
