/*
 * Checks the shape and the handling of a numbered marker label made of a text, a ring and a disc.
 * The first test writes the points and polygons of two labels to a text file and lets a Python
 * script judge them through its exit status. The second moves and scales one label, adds it to a
 * renderer and takes it out again, checking that its three parts stay together.
 */
#include "base/model/MarkerLabel.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkFollower.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderer.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {
// Writes one line per polygon: the kind, then the indices of its points in the order of the POINT
// lines written before.
void Dump(std::ostream& out, const char* kind, vtkPolyData* data) {
    auto ids = vtkSmartPointer<vtkIdList>::New();
    vtkCellArray* polys = data->GetPolys();
    // The cell array keeps its own read position, so it has to be rewound before the cells are
    // read.
    for (polys->InitTraversal(); polys->GetNextCell(ids) != 0;) {
        out << kind;
        for (vtkIdType i = 0; i < ids->GetNumberOfIds(); ++i)
            out << ' ' << ids->GetId(i);
        out << '\n';
    }
}
} // namespace

// The geometry of two labels against Python's recomputation.
TEST(MarkerLabel, RingAndDiscFollowTheTextsLargerSide) {
    KdTest::TempFolder folder("marker-label");
    const std::string path = folder.Path("labels.txt").string();
    {
        // The stream lives in an inner block so that it is flushed and closed before the script
        // opens the file.
        std::ofstream out(path);
        // Seventeen significant digits let a double survive the way through text unchanged.
        out.precision(17);
        for (const char* text : {"7", "12"}) {
            MarkerLabel label;
            label.SetText(text);
            out << "TEXT " << text << '\n';
            vtkPoints* points = label.GetRing()->GetPoints();
            // Because of this sharing the points are written once per label, and both RING and
            // DISC indices refer to them.
            ASSERT_EQ(points, label.GetDisc()->GetPoints()) << "ring and disc share their points";
            for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
                const double* p = points->GetPoint(i);
                out << "POINT " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
            }
            Dump(out, "RING", label.GetRing());
            Dump(out, "DISC", label.GetDisc());
        }
    }
    const std::string command = std::string(KD_PYTHON) + " '" +
                                KdTest::SourcePath("tests/base/model/check_label.py") + "' '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(MarkerLabel, PartsStandTogetherAndComeAndGoWithTheRenderer) {
    MarkerLabel label;
    label.SetText("3");
    label.SetScale(24.0);
    label.SetPosition(-100.0, 132.0, 82.0);
    auto renderer = vtkSmartPointer<vtkRenderer>::New();
    label.AddToRenderer(renderer);
    for (vtkFollower* part : {label.GetTextFollower(), label.GetRingFollower(), label.GetDiscFollower()}) {
        EXPECT_TRUE(renderer->HasViewProp(part));
        EXPECT_DOUBLE_EQ(part->GetPosition()[1], 132.0);
        EXPECT_DOUBLE_EQ(part->GetScale()[0], 24.0);
    }
    // Entries 2 and 3 are the lowest and highest y, so the label must reach to both sides of its
    // position.
    const auto bounds = label.GetBounds();
    EXPECT_LT(bounds[2], 132.0);
    EXPECT_GT(bounds[3], 132.0);
    // A copy is shallow: moving or scaling one would also move the other.
    const MarkerLabel copy = label;
    EXPECT_EQ(copy.GetDiscFollower(), label.GetDiscFollower()) << "copies share their parts";
    label.RemoveFromRenderer(renderer);
    EXPECT_EQ(renderer->GetViewProps()->GetNumberOfItems(), 0);
}
