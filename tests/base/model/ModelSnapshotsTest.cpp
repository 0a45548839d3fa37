/*
 * Checks previews, snapshots and the notices that go with them, mostly on a real scan file. The
 * fixture opens a private copy of a generated scan in a model; its tests change that scan through
 * the model and read the result back from it, two of them also through a Python script that looks
 * into the file itself. The remaining tests need no file: they cover a model without a scan, the
 * choice of a snapshot name against a fake clock, and the notice for a comment.
 */
#include "base/model/SnapshotClock.h"
#include "base/scan/Scan.h"
#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/ModelTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
// A writable copy of a generated scan, opened in the model.
class Snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.Path("scan.zscan").string();
        // Snapshots go into the opened file, so the tests work on a copy and leave the generated
        // scan as it was.
        std::filesystem::copy_file(ModelTest::GeneratedScans::Get(ModelTest::ImageScan), path_);
        model.OpenScan(path_, false);
        ASSERT_NE(model.GetCurrentScan(), nullptr);
    }
    // What h5py and identify find in the file.
    std::string Inspect() const {
        const std::string command = std::string(KD_PYTHON) + " '" +
                                    KdTest::SourcePath("tests/base/model/check_previews.py") + "' '" + path_ +
                                    "'";
        int status = -1;
        std::string out = KdTest::CommandOutput(command, &status);
        EXPECT_EQ(status, 0) << command;
        return out;
    }
    // Declared before the model and so destroyed after it: the folder outlives the model working
    // on the file in it.
    KdTest::TempFolder folder_{"model-snapshots"};
    std::string path_;
    ModelTest::CountingModel model;
};

// Red margins either side of a blue centre square of a 640 x 480 picture.
wxImage MarginedPicture() {
    wxImage image(640, 480);
    for (int x = 0; x < 640; ++x)
        for (int y = 0; y < 480; ++y) {
            // Columns 80 to 559 are the 480 x 480 centre, which leaves (640 - 480) / 2 = 80 red
            // columns on either side.
            const bool centre = x >= 80 && x < 560;
            image.SetRGB(x, y, centre ? 0 : 255, 0, centre ? 255 : 0);
        }
    return image;
}
} // namespace

TEST_F(Snapshots, PreviewsAreTheWholePictureAndSquaresOfItsCentre) {
    ASSERT_TRUE(model.SetPreviewImage(MarginedPicture()));
    const wxImage whole = model.GetPreviewImage(0);
    EXPECT_EQ(whole.GetSize(), wxSize(640, 480));
    for (const int edge : {32, 48, 96}) {
        const wxImage square = model.GetPreviewImage(edge);
        ASSERT_EQ(square.GetSize(), wxSize(edge, edge));
        // Squeezing the whole width into 32 columns would put 20 source columns in each and leave
        // the first 80 / 20 = 4 red; a crop to the centre leaves none. The limit of 8 instead of 0
        // gives room for rounding in the scaling.
        for (int x = 0; x < edge; ++x)
            ASSERT_LT(square.GetRed(x, edge / 2), 8) << "margin at column " << x << " of " << edge;
    }
    EXPECT_FALSE(model.GetPreviewImage(64).IsOk());
    EXPECT_FALSE(model.SetPreviewImage(wxImage()));

    // identify names the plain Windows bitmap "BMP3".
    ASSERT_TRUE(model.GetCurrentScan()->WriteUserSettings());
    // The script reads the file and not the model's memory, hence the write before it.
    const std::string found = Inspect();
    for (const char* line : {"IMAGE 32x32 BMP3 32 32\n", "IMAGE 48x48 BMP3 48 48\n",
                             "IMAGE 96x96 BMP3 96 96\n", "IMAGE Preview BMP3 640 480\n"})
        EXPECT_NE(found.find(line), std::string::npos) << line << " in\n" << found;
}

TEST_F(Snapshots, TwoQuickSnapshotsGetDifferentNamesInTheFile) {
    const int first = model.AddSnapshot();
    const int second = model.AddSnapshot();
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    const std::string a = model.GetSnapshotByIndex(0).name;
    const std::string b = model.GetSnapshotByIndex(1).name;
    EXPECT_NE(a, b);
    // No write of the user settings precedes this, so AddSnapshot itself has to bring the snapshot
    // into the file.
    const std::string found = Inspect();
    EXPECT_NE(found.find("SNAPSHOT " + a + "\n"), std::string::npos) << found;
    EXPECT_NE(found.find("SNAPSHOT " + b + "\n"), std::string::npos) << found;
}

TEST_F(Snapshots, RestoringBringsTheStoredSettingsBackAndAnnouncesAll) {
    model.GetCurrentScan()->userSettings.application["Marker"] = "before";
    ASSERT_GE(model.AddSnapshot(), 0);
    const std::string name = model.GetSnapshotByIndex(0).name;
    model.GetCurrentScan()->userSettings.application["Marker"] = "after";
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    model.RestoreSnapshot(name);
    EXPECT_EQ(model.GetCurrentScan()->userSettings.application["Marker"].asString(), "before");
    // Applying the settings announces each change; All comes last.
    ASSERT_FALSE(view.changes.empty());
    EXPECT_EQ(view.changes.back(), ModelBase::All);
    // The view is a local that ends before the model does, so the model must not keep its address.
    model.RemoveView(&view);
}

TEST(SnapshotsWithoutScan, GiveDefaults) {
    ModelTest::CountingModel model;
    EXPECT_EQ(model.AddSnapshot(), -1);
    EXPECT_EQ(model.GetSnapshotByIndex(0), Snapshot());
    EXPECT_EQ(model.GetSnapshotByName("x"), Snapshot());
    EXPECT_FALSE(model.StorePreviewImage(MarginedPicture(), 0));
    EXPECT_FALSE(model.GetPreviewImage(0).IsOk());
}

TEST(SnapshotName, WaitsOnlyWhenTheSecondIsTaken) {
    std::time_t now = 1700000000;
    int waits = 0;
    const auto clock = [&] { return now; };
    // Time stands still except here: the third wait moves it from 1700000000 to 1700000001. The
    // first two change nothing, so the name is still taken after them.
    const auto wait = [&] {
        if (++waits == 3)
            ++now;
    };
    const std::string first = NextSnapshotName("", clock, wait);
    EXPECT_EQ(waits, 0) << "a free second needs no wait";
    const std::string second = NextSnapshotName(first, clock, wait);
    EXPECT_EQ(waits, 3);
    EXPECT_NE(first, second);
    EXPECT_EQ(second, SnapshotNameAt(now));
    // These checks fit the form "YYYY-MM-DD HH:MM:SS", with 10 characters before the space and 8
    // after it.
    EXPECT_EQ(first.size(), 19u);
    EXPECT_EQ(first[4], '-');
    EXPECT_EQ(first[10], ' ');
    EXPECT_EQ(first[13], ':');
}

TEST(Comment, TheSameTextStillNotifies) {
    ModelTest::CountingModel model;
    ModelTest::CountingView view("v", nullptr);
    model.AddView(&view);
    model.SetComment("wall north");
    model.SetComment("wall north");
    EXPECT_EQ(model.GetComment(), "wall north");
    EXPECT_EQ(view.changes, (std::vector<int>{ModelBase::Comment, ModelBase::Comment}));
    model.RemoveView(&view);
}
