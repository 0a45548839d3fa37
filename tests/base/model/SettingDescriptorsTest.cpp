/*
 * Checks the table that links model values to their stored settings. The first group opens a
 * generated scan and writes one change type at a time into an empty record, then compares the JSON
 * paths and values found there. The second group takes the table's rows, apart from the overlays,
 * through set, save, reread and reopen, comparing the stored form along the way, and then tries
 * values out of range and unknown choices. Held and stored values can differ, as with opacity and
 * transparency, so comparisons go through the row's own conversion.
 */
#include "tests/base/model/SettingsScans.h"

#include "base/model/SettingDescriptors.h"
#include "base/model/SettingsKeys.h"
#include "base/scan/ScanUserSettings.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// The table's writer on its own: it fills a settings record of the test's, not the
// open scan's, so each case sees exactly what one change type writes.

namespace {
using ModelTest::SettingsScans;

// Every path to a value that is no object, members joined with "/".
void Leaves(const Json::Value& value, const std::string& prefix, std::set<std::string>& out) {
    // An array counts as one leaf, and an empty object adds no path at all. For example, a
    // Permittivity member inside Processing gives "Processing/Permittivity".
    if (!value.isObject()) {
        out.insert(prefix);
        return;
    }
    for (const std::string& name : value.getMemberNames())
        Leaves(value[name], prefix.empty() ? name : prefix + "/" + name, out);
}

std::set<std::string> Leaves(const Json::Value& value) {
    std::set<std::string> out;
    // A record nothing was written to is null, which is no object either; without this test it
    // would yield one empty path instead of an empty set.
    if (!value.isNull())
        Leaves(value, "", out);
    return out;
}

class SettingDescriptorsTest : public ::testing::Test {
protected:
    void SetUp() override { log = ModelTest::RecordingWriter::Install(); }
    // Reads a new document each time, so what one test changes in its scan does not reach the
    // next.
    void Open(const std::string& path) { model.VisualizeScan(SettingsScans::Read(path)); }
    // Starts from an empty record, so whatever is found in the result was put there by this one
    // change type.
    ScanUserSettings Written(int changeType) const {
        ScanUserSettings settings;
        SettingDescriptors::Write(model, changeType, settings);
        return settings;
    }

    std::shared_ptr<ModelTest::RecordingWriter> log;
    ModelTest::RecordingModel model;
};
} // namespace

TEST_F(SettingDescriptorsTest, EachChangeTypeWritesItsOwnValuesOnly) {
    Open(SettingsScans::Get().image);
    const struct {
        // An empty path set means the type must leave the application settings untouched. The last
        // row uses a number one past All, which must write nothing.
        int type;
        std::set<std::string> paths;
    } cases[] = {
        {ModelBase::SceneData, {}},
        {ModelBase::SectionPositions, {}},
        {ModelBase::Permittivity, {"Processing/Permittivity"}},
        {ModelBase::TimeZero, {"Processing/TimeZero"}},
        {ModelBase::SurfaceThreshold, {"Visualization/3D/SurfaceThreshold"}},
        {ModelBase::Transparency, {"Visualization/CrossSections/Transparency"}},
        {ModelBase::CursorPosition,
         {"Visualization/Cursor/X", "Visualization/Cursor/Y", "Visualization/Cursor/Z"}},
        {ModelBase::Overlays, {"Processing/Overlays"}},
        {ModelBase::Drillholes, {}},
        {ModelBase::All + 1, {}},
    };
    for (const auto& c : cases) {
        // Whole sets are compared, so an extra path fails just as a lacking one does.
        const ScanUserSettings settings = Written(c.type);
        EXPECT_EQ(Leaves(settings.application), c.paths) << c.type;
        EXPECT_TRUE(settings.information.isNull()) << c.type;
    }
}

TEST_F(SettingDescriptorsTest, ValuesAreThoseTheModelReportsBack) {
    Open(SettingsScans::Get().image);
    // The model holds opacity while the file holds transparency: 100 - 70 gives the 30 expected
    // below.
    model.SetCrossSectionOpacity(70);
    // The last two bytes are one non-ASCII letter in UTF-8 and must reach the record unchanged.
    model.SetComment("Bewehrung \xc3\xbc");
    model.SetBackgroundColor(wxColour(1, 2, 3));
    EXPECT_EQ(Written(ModelBase::Permittivity).application["Processing"]["Permittivity"].asDouble(),
              static_cast<double>(model.GetPermittivity()));
    EXPECT_EQ(Written(ModelBase::Transparency).application["Visualization"]["CrossSections"]["Transparency"],
              30);
    EXPECT_EQ(Written(ModelBase::Comment).information["Comment"].asString(), "Bewehrung \xc3\xbc");
    const ScanUserSettings colours = Written(ModelBase::Colors);
    EXPECT_EQ(colours.application["Visualization"]["3D"]["BackgroundColor"].asString(), "RGB(1,2,3)");
    // Marker colours live in the record's own marker fields, not in the application JSON, so the
    // path comparisons elsewhere do not see them.
    EXPECT_EQ(colours.markers.drillholes.color, ColourToString(model.GetDrillholeMarkersColor()));
    EXPECT_EQ(colours.markers.distances.color, ColourToString(model.GetQsrMarkersColor()));
}

TEST_F(SettingDescriptorsTest, TheSecondDirectionIsWrittenForImageScansOnly) {
    for (const bool quick : {true, false}) {
        // The same model opens the quick scan first and the image scan second, so the second round
        // also shows that the Y values return.
        Open(quick ? SettingsScans::Get().quick : SettingsScans::Get().image);
        const std::set<std::string> visible = Leaves(Written(ModelBase::Visibility).application);
        const std::set<std::string> colours = Leaves(Written(ModelBase::Colors).application);
        EXPECT_EQ(visible.count("Visualization/3D/SurfaceY/Visible"), quick ? 0u : 1u);
        EXPECT_EQ(visible.count("Visualization/3D/OutlineY/Visible"), quick ? 0u : 1u);
        EXPECT_EQ(colours.count("Visualization/3D/SurfaceY/Color"), quick ? 0u : 1u);
        // Expected for both kinds, which shows that the record was filled and that a zero count
        // for the Y paths does not come from an empty one.
        EXPECT_EQ(visible.count("Visualization/3D/SurfaceX/Visible"), 1u) << quick;
        EXPECT_EQ(colours.count("Visualization/3D/BackgroundColor"), 1u) << quick;
    }
}

TEST_F(SettingDescriptorsTest, AllWritesTheCameraBesideEveryValueAndKeepsForeignMembers) {
    Open(SettingsScans::Get().image);
    ScanUserSettings settings;
    // A member put there beforehand; the writer must add to the record it is given rather than
    // replace it.
    settings.application["Processing"]["Gain"] = 12;
    SettingDescriptors::Write(model, ModelBase::All, settings);
    const std::set<std::string> all = Leaves(settings.application);
    EXPECT_EQ(settings.application["Processing"]["Gain"], 12);
    EXPECT_TRUE(settings.application["Visualization"]["3D"]["Camera"].isObject());
    // The model is not changed in between, so each path a single type writes must also be among
    // those written by All.
    for (const int type : {ModelBase::Permittivity, ModelBase::Visibility, ModelBase::Colors,
                           ModelBase::CursorPosition, ModelBase::SumUpType})
        for (const std::string& path : Leaves(Written(type).application))
            EXPECT_EQ(all.count(path), 1u) << path;
    EXPECT_TRUE(settings.information.isMember("Comment"));
}

namespace {
// The values each row is taken through: its default, both ends of its range
// and one inside; the choices' every key; black, white and one colour.
std::vector<Json::Value> CasesOf(const SettingDescriptor& row) {
    using K = SettingDescriptor::Kind;
    // Collected as doubles whatever the kind, and turned into the JSON type the row needs at the
    // end.
    std::vector<double> values;
    switch (row.kind) {
    case K::Number:
    case K::Integer:
        // NaN marks a row without a default; it must not become a case, since NaN never equals
        // itself.
        if (!std::isnan(row.defaultValue))
            values.push_back(row.defaultValue);
        if (row.HasRange()) {
            values.push_back(row.minimum);
            values.push_back(row.maximum);
            // The fixed 7.4 serves every Number row that has a range, so a new one's range has to
            // contain it. Integer rows take the rounded-down middle: a range of 1 to 100 gives
            // 50.5 and so 50.
            values.push_back(row.kind == K::Number ? 7.4 : std::floor((row.minimum + row.maximum) / 2));
        } else {
            values.push_back(12.5);
        }
        break;
    case K::YesNo:
        values = {0, 1};
        break;
    case K::Choice:
        // Starting from the row's own keys means a new choice is covered without a change here.
        for (const std::string& key : row.Keys())
            // The surface mask opens as the selective removal, its own hook.
            if (key != "Surface")
                values.push_back(*row.fromKey(key));
        break;
    case K::Colour:
        // The last colour has three different bytes, so a swap of channels would not go unnoticed.
        values = {0x000000, 0xffffff, 0x0c00ff};
        break;
    case K::Text:
        // Returns at once because text does not fit the list of numbers used by the other kinds.
        return {Json::Value("Bewehrung \xc3\xbc")};
    }
    std::vector<Json::Value> cases;
    // JsonCpp treats values of different types as unequal, even 1 and 1.0, so each case gets the
    // type of its kind: real, bool, unsigned for colours, and int for integers and choices.
    for (const double value : values)
        cases.push_back(row.kind == K::Number   ? Json::Value(value)
                        : row.kind == K::YesNo  ? Json::Value(value != 0)
                        : row.kind == K::Colour ? Json::Value(static_cast<Json::UInt>(value))
                                                : Json::Value(static_cast<Json::Int>(value)));
    return cases;
}

// The text a user gives kd-tool for a held value: the stored key or colour
// text, true/false, or the number as the shortest text.
std::string TextOf(const SettingDescriptor& row, const Json::Value& held) {
    const Json::Value stored = SettingDescriptors::Stored(row, held);
    if (stored.isString())
        return stored.asString();
    if (stored.isBool())
        return stored.asBool() ? "true" : "false";
    char text[32];
    // An integer is written as held, because its stored number may be another one: an opacity of
    // 70 is stored as 30, but the user types 70.
    const double value = row.kind == SettingDescriptor::Kind::Integer ? held.asDouble() : stored.asDouble();
    // to_chars adds no terminator, so the string is built from the start and the returned end. The
    // text is the shortest that reads back as the same double, such as "7.4" or "50", whatever the
    // locale.
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

class SettingDescriptorsRoundTrip : public ::testing::Test {
protected:
    // Generates the scan once for the whole group. The tests work on copies, because saving
    // settings writes into the file.
    static void SetUpTestSuite() {
        folder = std::make_unique<KdTest::TempFolder>("setting-rows");
        source = folder->Path("source.zscan").string();
        // Samples enough for every time zero of the range.
        const std::string command = std::string(KD_PYTHON) + " '" +
                                    KdTest::SourcePath("tools/make_zscan.py") + "' scan '" + source +
                                    "' --kind 4x4 --samples 300 --ascans 40 >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Destroys the folder when the group ends rather than during static destruction at program
    // exit.
    static void TearDownTestSuite() { folder.reset(); }
    void SetUp() override { log = ModelTest::RecordingWriter::Install(); }

    static std::unique_ptr<KdTest::TempFolder> folder;
    static std::string source;
    std::shared_ptr<ModelTest::RecordingWriter> log;
};
std::unique_ptr<KdTest::TempFolder> SettingDescriptorsRoundTrip::folder;
std::string SettingDescriptorsRoundTrip::source;
} // namespace

// Every row, every case, through the model's setter and through the text
// kd-tool's --set takes: saved, read by a fresh reader into a fresh model,
// saved again, the same stored value every time. Round k gives every row its
// k-th case (its first where it has fewer), in the table's order, as one
// --set line would.
TEST_F(SettingDescriptorsRoundTrip, EveryRowKeepsItsValueThroughSaveAndReopen) {
    // Keeps pointers into the table, which therefore has to stay in place after the loop that
    // collects them.
    std::vector<std::pair<const SettingDescriptor*, std::vector<Json::Value>>> rows;
    std::size_t rounds = 0;
    for (const SettingDescriptor& row : SettingDescriptors::Rows()) {
        if (std::string_view(row.name) == "Overlays")
            continue; // the overlay layers have their own tests
        rows.emplace_back(&row, CasesOf(row));
        // The row with the most cases sets the number of rounds, so each case of each row gets its
        // turn.
        rounds = std::max(rounds, rows.back().second.size());
    }
    int checked = 0;
    for (std::size_t round = 0; round < rounds; ++round) {
        // Each round runs twice: once with the held value given to the setter, once with the value
        // turned into text and parsed back.
        for (const bool throughText : {false, true}) {
            const std::string path = folder->Path("case.zscan").string();
            // Overwrites the copy, so no pass starts from settings saved by an earlier one.
            std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
            ModelTest::RecordingModel model;
            model.VisualizeScan(ModelTest::SettingsScans::Read(path));
            std::vector<std::pair<std::string, Json::Value>> expected;
            for (const auto& [row, cases] : rows) {
                // Rounds count from 0: a yes/no row has two cases, so it uses them in rounds 0 and
                // 1 and goes back to its first from round 2 on.
                const Json::Value& held = cases[round < cases.size() ? round : 0];
                SettingDescriptors::Set(
                    model, *row, throughText ? SettingDescriptors::Parse(*row, TextOf(*row, held)) : held);
                // The expected value is worked out from the case itself, not asked from the model,
                // so a setter that drops or alters a value is caught. The text in front names the
                // row, value and route in failure messages.
                expected.emplace_back(std::string(row->name) + " = " + TextOf(*row, held) +
                                          (throughText ? " (--set)" : " (model)"),
                                      SettingDescriptors::Stored(*row, held));
            }
            // The scan and the permittivity set the cursor's range (a depth
            // of 0 lies above the surface at permittivity 100): the cursor
            // keeps what the model made of it, through every step after.
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!rows[i].first->HasRange() && rows[i].first->kind == SettingDescriptor::Kind::Number)
                    expected[i].second =
                        SettingDescriptors::Stored(*rows[i].first, rows[i].first->get(model));
            // Moves the model's values into the scan's settings, which the next line writes to the
            // file; the other way round, the file would miss them.
            model.StoreSettingToJson(ModelBase::All);
            ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
            const auto reread = ModelTest::SettingsScans::Read(path);
            ModelTest::RecordingModel reopened;
            // The fresh model knows nothing but what the file gave it, so a value that was never
            // saved cannot slip through.
            reopened.VisualizeScan(reread);
            // The second save is made from the reopened model's values, so one that loads properly
            // but is stored differently shows up in the last read.
            reopened.StoreSettingToJson(ModelBase::All);
            ASSERT_TRUE(reopened.GetCurrentScan()->WriteUserSettings());
            const auto again = ModelTest::SettingsScans::Read(path);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const SettingDescriptor& row = *rows[i].first;
                const auto& [what, stored] = expected[i];
                EXPECT_EQ(SettingDescriptors::Stored(row, row.get(model)), stored) << what << " set";
                EXPECT_EQ(SettingDescriptors::Read(row, reread->userSettings), stored) << what << " saved";
                EXPECT_EQ(SettingDescriptors::Stored(row, row.get(reopened)), stored) << what << " reopened";
                EXPECT_EQ(SettingDescriptors::Read(row, again->userSettings), stored)
                    << what << " saved again";
                ++checked;
            }
        }
    }
    // Guards against a loop that passes because it had hardly any rows or cases; it counts one for
    // each row in each pass.
    EXPECT_GT(checked, 500);
}

// Outside its range a value is brought in the row's one way, the same through
// the model's setter as through the stored file.
TEST_F(SettingDescriptorsRoundTrip, OutOfRangeValuesAreClampedOrRefusedAsTheRowSays) {
    // The stored column is in the file's terms. An opacity of 130 becomes 100 and is stored as
    // transparency 0, a contrast of 0 rises to 1, and a time zero of 300 reads back as 1.
    // Permittivity is written 100.0 because its row holds a real number, which JsonCpp does not
    // treat as equal to the integer 100.
    const struct {
        const char* row;
        double value;
        Json::Value stored;
    } cases[] = {
        {"SurfaceThreshold", 140, 100},
        {"SurfaceThreshold", -5, 0},
        {"CrossSectionContrast", 0, 1},
        {"CrossSectionContrast", 300, 100},
        {"CrossSectionOpacity", 130, 0},
        {"Permittivity", 250, 100.0},
        {"TimeZero", 300, 1},
    };
    for (const auto& c : cases) {
        const SettingDescriptor& row = SettingDescriptors::Row(c.row);
        const std::string path = folder->Path("range.zscan").string();
        std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
        ModelTest::RecordingModel model;
        model.VisualizeScan(ModelTest::SettingsScans::Read(path));
        // The value is passed in the JSON type of the row's kind, so that what is tested is the
        // range and not a type mismatch.
        SettingDescriptors::Set(model, row,
                                row.kind == SettingDescriptor::Kind::Integer
                                    ? Json::Value(static_cast<int>(c.value))
                                    : Json::Value(c.value));
        EXPECT_EQ(SettingDescriptors::Stored(row, row.get(model)), c.stored) << c.row << " " << c.value;
    }
    // A choice the row does not know must be refused with an exception instead of falling back to
    // some default.
    EXPECT_THROW(SettingDescriptors::Parse(SettingDescriptors::Row("MigrationAlgorithm"), "Gazdag"),
                 std::invalid_argument);
    // Written as try and catch because EXPECT_THROW alone would not let the message be examined.
    try {
        SettingDescriptors::Parse(SettingDescriptors::Row("SumUpType"), "Median");
        ADD_FAILURE() << "an unknown choice passed";
    } catch (const std::invalid_argument& error) {
        // The message has to list the valid keys, so renaming or reordering the first two choices
        // means changing this text as well.
        EXPECT_NE(std::string(error.what()).find("one of Max, Mean"), std::string::npos) << error.what();
    }
}
