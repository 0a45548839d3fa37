/*
 * Checks the life of a depth calibration: taking it at the cursor, judging whether it still
 * applies, clearing it, and storing and reopening it with its markers. The calibration is a JSON
 * record in the scan's marker settings, and the model's queries are answered from that record
 * together with the current cursor and permittivity. The fixture opens a private copy of a
 * generated scan and places the cursor at (100, 150, 40), the position most expected values come
 * from. Changes stay in memory until WriteUserSettings puts them into the file, which the storage
 * tests read back through Python or a second model.
 */
#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/ModelTestSupport.h"
#include "tests/base/model/PythonCheck.h"

#include "base/scan/Scan.h"
#include "base/vis/Markers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkImageActor.h>

#include <array>
#include <filesystem>

namespace {
class Calibration : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.Path("scan.zscan").string();
        // Generated scans are shared by the tests that ask for the same options. Some tests here
        // write into the file, so each works on its own copy.
        std::filesystem::copy_file(ModelTest::GeneratedScans::Get(ModelTest::ImageScan), path);
        model.OpenScan(path, false);
        model.PlaceCursor(100.0, 150.0, 40.0);
    }
    const Json::Value& Record() const {
        return model.GetCurrentScan()->userSettings.markers.depthCalibration;
    }

    // Members are destroyed in reverse order, so the model and the scan it holds are gone before
    // the folder is.
    KdTest::TempFolder folder;
    std::string path;
    ModelTest::CountingModel model;
};
} // namespace

TEST_F(Calibration, ValidAndAtTheCursorRightAfterCalibrating) {
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    EXPECT_FALSE(model.HasDepthCalibration());
    model.CalibrateDepthAtCursor();
    EXPECT_TRUE(model.HasDepthCalibration());
    EXPECT_TRUE(model.IsDepthCalibrationValid());
    EXPECT_TRUE(model.IsCursorAtDepthCalibration());
    // Calibrating has to announce exactly one change, however many fields of the record it fills.
    EXPECT_EQ(view.changes, std::vector<int>{ModelBase::DepthCalibration});
    EXPECT_EQ(Record()["Position"]["Y"].asDouble(), 150.0);
    EXPECT_EQ(Record()["Calibrated"]["Z"].asDouble(), 40.0);
    EXPECT_FLOAT_EQ(Record()["Calibrated"]["Permittivity"].asFloat(), 6.3f);
    EXPECT_EQ(Record()["Parameters"]["MigrationAlgorithm"].asString(), "Fk");
    // The view is local and is destroyed before the fixture's model, so the model must let go of
    // its pointer first.
    model.RemoveView(&view);
}

TEST_F(Calibration, CursorWithinTenMillimetres) {
    model.CalibrateDepthAtCursor();
    const struct {
        double dx, dy, dz;
        bool at;
    } cases[] = {
        {9.0, 0.0, 0.0, true}, {0.0, 0.0, 10.0, false}, {5.0, 5.0, 5.0, true}, {6.0, 6.0, 6.0, false}};
    // The limit applies to the straight distance, not to each axis: (5, 5, 5) is about 8.66 mm
    // away and matches, (6, 6, 6) is about 10.39 mm away and does not. Exactly 10 mm is already
    // too far.
    for (const auto& c : cases) {
        model.PlaceCursor(100.0 + c.dx, 150.0 + c.dy, 40.0 + c.dz);
        EXPECT_EQ(model.IsCursorAtDepthCalibration(), c.at) << c.dx << " " << c.dy << " " << c.dz;
    }
}

TEST_F(Calibration, PermittivityChangeInvalidatesWithoutClearing) {
    model.CalibrateDepthAtCursor();
    // A difference of 0.002 in either direction is enough to make the calibration invalid. The
    // record itself stays, so returning to 6.3 makes it valid again without a new calibration.
    model.SetPermittivityField(6.302f);
    EXPECT_FALSE(model.IsDepthCalibrationValid());
    EXPECT_TRUE(model.HasDepthCalibration());
    model.SetPermittivityField(6.298f);
    EXPECT_FALSE(model.IsDepthCalibrationValid());
    model.SetPermittivityField(6.3f);
    EXPECT_TRUE(model.IsDepthCalibrationValid());
}

TEST_F(Calibration, IntegerPositionNeverMatches) {
    model.CalibrateDepthAtCursor();
    model.PlaceCursor(12.0, 150.0, 40.0);
    // The cursor stands at the same number, but JSON keeps integers and reals apart, and a
    // position counts only when it is stored as a real.
    model.GetCurrentScan()->userSettings.markers.depthCalibration["Position"]["X"] = 12;
    EXPECT_FALSE(model.IsCursorAtDepthCalibration());
    model.GetCurrentScan()->userSettings.markers.depthCalibration["Position"]["X"] = 12.0;
    EXPECT_TRUE(model.IsCursorAtDepthCalibration());
}

TEST_F(Calibration, ForeignMembersSurvive) {
    // A record written by another program: a list where the record keeps its
    // position, a member of its own and an unknown parameter. (Opening clears
    // a record without a calibrated permittivity, so it is placed afterwards.)
    Json::Value& record = model.GetCurrentScan()->userSettings.markers.depthCalibration;
    record = Json::Value(Json::objectValue);
    record["Position"] = Json::Value(Json::arrayValue);
    record["Position"].append(1);
    record["Position"].append(2);
    record["Parameters"]["v"] = 0.1;
    record["Color"] = "RGB(1,2,3)";
    // Calibrating writes into the existing record and does not start a new one. The list under
    // Position has to give way to an object, since a JSON array cannot hold the named members X, Y
    // and Z.
    model.CalibrateDepthAtCursor();
    EXPECT_EQ(Record()["Color"].asString(), "RGB(1,2,3)");
    EXPECT_DOUBLE_EQ(Record()["Parameters"]["v"].asDouble(), 0.1);
    EXPECT_EQ(Record()["Position"]["X"].asDouble(), 100.0);
}

TEST_F(Calibration, ClearedRecordIsStoredAsNull) {
    model.CalibrateDepthAtCursor();
    model.ClearDepthCalibration();
    EXPECT_FALSE(model.HasDepthCalibration());
    EXPECT_FALSE(model.IsCursorAtDepthCalibration());
    // Clearing changes the settings in memory; the file shows it only after this write.
    ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
    // Reads the stored text outside the program and prints the parsed value. JSON null becomes
    // None in Python, so an empty object or a missing entry would not pass.
    const std::string script = "import h5py, json, sys\n"
                               "f = h5py.File(sys.argv[1], \"r\")\n"
                               "text = f[\"UserSettings/Markers/DepthCalibration\"][()].decode(\"utf-8\")\n"
                               "print(repr(json.loads(text)))";
    EXPECT_EQ(ModelTest::RunPython(script, path), "None\n");
}

TEST(CalibrationWithoutScan, NothingHappens) {
    ModelTest::CountingModel model;
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    // Without a scan there is no record to change, so both calls must return quietly and no view
    // may hear of a change.
    model.CalibrateDepthAtCursor();
    model.ClearDepthCalibration();
    EXPECT_FALSE(model.HasDepthCalibration());
    EXPECT_TRUE(view.changes.empty());
    model.RemoveView(&view);
}

namespace {
// The centre of each calibration marker in the 2D view's plane (y, z).
class MarkerModel : public ModelTest::CountingModel {
public:
    // Takes 0 for the top view, 1 for the X section and 2 for the Y section. VTK bounds come in
    // pairs of lowest and highest x, y and z, so entries 2 to 5 span the plane.
    std::array<double, 2> Centre(int which) const {
        const CalibrationMarker* markers[] = {calibrationMarkerTop_.get(), calibrationMarkerX_.get(),
                                              calibrationMarkerY_.get()};
        const double* b = markers[which]->GetActor()->GetBounds();
        return {(b[2] + b[3]) / 2.0, (b[4] + b[5]) / 2.0};
    }
    bool Shown(int which) const {
        const CalibrationMarker* markers[] = {calibrationMarkerTop_.get(), calibrationMarkerX_.get(),
                                              calibrationMarkerY_.get()};
        return markers[which]->GetActor()->GetVisibility() != 0;
    }
    // The section images are drawn beside the top view, X shifted along z and Y along y; these
    // shifts are added to a marker's depth.
    double SectionX() const { return GetCutPlane2DActorX()->GetPosition()[2]; }
    double SectionY() const { return GetCutPlane2DActorY()->GetPosition()[1]; }
};
} // namespace

TEST_F(Calibration, OpeningPlacesTheMarkersFromTheStoredRecord) {
    model.CalibrateDepthAtCursor();
    ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
    // The first pass reopens the record as calibrated, the second one whose coordinates are text,
    // an integer and null, three ways of not being a real number.
    for (const bool spoiled : {false, true}) {
        if (spoiled) {
            // A position that is no real number puts the markers at the origin.
            Json::Value record = Record();
            record["Position"]["X"] = "far";
            record["Position"]["Y"] = 150; // an integer counts as missing too
            record["Calibrated"]["Z"] = Json::Value();
            model.GetCurrentScan()->userSettings.markers.depthCalibration = record;
            ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
        }
        // A second model reads the file afresh, so the markers cannot profit from anything the
        // first model still holds in memory.
        MarkerModel reopened;
        reopened.OpenScan(path, true);
        ASSERT_TRUE(reopened.HasDepthCalibration());
        const double x = spoiled ? 0.0 : 100.0, y = spoiled ? 0.0 : 150.0, z = spoiled ? 0.0 : 40.0;
        // In the top view the marker stands at (100, 150). In the sections the depth of 40
        // replaces one coordinate and is moved by the shift of that image.
        const std::array<double, 2> expected[] = {
            {x, y}, {x, z + reopened.SectionX()}, {z + reopened.SectionY(), y}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(reopened.Centre(i)[0], expected[i][0], 1e-9) << spoiled << " marker " << i;
            EXPECT_NEAR(reopened.Centre(i)[1], expected[i][1], 1e-9) << spoiled << " marker " << i;
            EXPECT_TRUE(reopened.Shown(i)) << spoiled << " marker " << i;
        }
        // With a shift of zero the positions above would also match markers that ignore where the
        // images are placed.
        EXPECT_NE(reopened.SectionX(), 0.0) << "the markers follow the images' places";
    }
}
