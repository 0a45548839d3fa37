/*
 * Checks the images the model hands out for single sections of a generated scan. Each test sets a
 * section position, asks for the image by its direction letter and compares it with another
 * section, with voxels read straight from the section's source volume, or with a recomputation by
 * a Python script. The source is reached through the pipeline port that feeds the section, and its
 * producer is updated before the data is read, since a port's output may otherwise be stale.
 */
#include "base/model/ScanObjects.h"
#include "base/vis/SceneObjects.h"
#include "base/vis/TopView.h"
#include "base/vis/VtiFile.h"
#include "tests/base/model/GeneratedScans.h"
#include "tests/base/model/ModelTestSupport.h"
#include "tests/support/Paths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <vtkAlgorithm.h>
#include <vtkAlgorithmOutput.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <cstdlib>
#include <string>

namespace {
// The scan is opened anew for each test, so section positions set by one test do not reach the
// next.
class SectionImage : public ::testing::Test {
protected:
    void SetUp() override { model.OpenScan(ModelTest::GeneratedScans::Get(ModelTest::ImageScan), true); }
    ModelTest::CountingModel model;
};

// Compares extents, then the number of values, then each value exactly, without tolerance. Origin
// and spacing are not compared, and an image without scalars equals nothing, not even another such
// image.
bool SameImage(vtkImageData* a, vtkImageData* b) {
    int ea[6], eb[6];
    a->GetExtent(ea);
    b->GetExtent(eb);
    for (int i = 0; i < 6; ++i)
        if (ea[i] != eb[i])
            return false;
    vtkDataArray* va = a->GetPointData()->GetScalars();
    vtkDataArray* vb = b->GetPointData()->GetScalars();
    if (va == nullptr || vb == nullptr || va->GetNumberOfValues() != vb->GetNumberOfValues())
        return false;
    for (vtkIdType i = 0; i < va->GetNumberOfValues(); ++i)
        if (va->GetVariantValue(i) != vb->GetVariantValue(i))
            return false;
    return true;
}
} // namespace

TEST_F(SectionImage, AnyOtherLetterGivesTheXSection) {
    model.SetCrossSectionPosX(2, false);
    auto x = model.GetCrossSectionImage('X', false);
    auto q = model.GetCrossSectionImage('q', false);
    // Two empty images would compare as equal, so the X section must hold points first.
    ASSERT_GT(x->GetNumberOfPoints(), 0);
    EXPECT_TRUE(SameImage(x, q));
    // Shows that the comparison can tell sections apart.
    EXPECT_FALSE(SameImage(x, model.GetCrossSectionImage('Y', false)));
}

// Output voxel (i, j, 0) of the X section is input voxel (j, n1 - 1 - i, s):
// axes (1, 0, 2) exchanged, the new second axis flipped, slice s of the third.
TEST_F(SectionImage, TheXSectionsValuesAreTheSliceTurnedAndFlipped) {
    model.SetCrossSectionPosX(3, false);
    auto image = model.GetCrossSectionImage('x', true);
    vtkAlgorithmOutput* port = model.GetScanObjectsX()->cutPlane->GetInputConnection();
    ASSERT_NE(port, nullptr);
    port->GetProducer()->Update();
    auto* volume = vtkImageData::SafeDownCast(port->GetProducer()->GetOutputDataObject(port->GetIndex()));
    ASSERT_NE(volume, nullptr);
    int in[6], out[6];
    volume->GetExtent(in);
    image->GetExtent(out);
    // The section's width is the source's second axis and its height the first; differences are
    // compared, so the extents need not start at the same index.
    EXPECT_EQ(out[1] - out[0], in[3] - in[2]);
    EXPECT_EQ(out[3] - out[2], in[1] - in[0]);
    // The section is a single slice that keeps its index 3 on the third axis, which is why the
    // voxels below are read at 3 in both images.
    EXPECT_EQ(out[4], 3);
    EXPECT_EQ(out[5], 3);
    // The steps of 7 and 5 check a spread of voxels instead of all of them.
    for (int i = out[0]; i <= out[1]; i += 7)
        for (int j = out[2]; j <= out[3]; j += 5) {
            // Mirrors j within the output's extent: for 0 to 9, j = 2 becomes 7. The result serves
            // as the source's first index.
            const int flippedJ = out[2] + out[3] - j;
            EXPECT_EQ(image->GetScalarComponentAsDouble(i, j, 3, 0),
                      volume->GetScalarComponentAsDouble(flippedJ, i, 3, 0))
                << i << ", " << j;
        }
}

namespace {
// The source of a section, brought up to date.
vtkImageData* Source(vtkAlgorithmOutput* port) {
    // Gives null if the port's data is not an image, which the caller has to check.
    port->GetProducer()->Update();
    return vtkImageData::SafeDownCast(port->GetProducer()->GetOutputDataObject(port->GetIndex()));
}
} // namespace

// The Y section and the depth slice against a NumPy recomputation from their
// sources, both written as VTK image files.
TEST_F(SectionImage, TheYSectionAndTheDepthSliceMatchNumPy) {
    KdTest::TempFolder folder;
    model.SetCrossSectionPosY(2, false);
    // Built after the position is set, so the index passed to the script is the one the model
    // really took. The depth slice is read from the top view's output at index 0.
    const struct {
        char direction;
        vtkAlgorithmOutput* port;
        int index;
    } cases[] = {{'y', model.GetScanObjectsY()->cutPlane->GetInputConnection(), model.GetCrossSectionPosY()},
                 {'z', model.GetTopView()->GetOutputPort(), 0}};
    for (const auto& c : cases) {
        ASSERT_NE(c.port, nullptr) << c.direction;
        auto section = model.GetCrossSectionImage(c.direction, true);
        vtkImageData* source = Source(c.port);
        ASSERT_NE(source, nullptr);
        // The direction letter in the names keeps the two cases from overwriting each other's
        // files.
        const std::string in = folder.Path(std::string(1, c.direction) + "-source.vti").string();
        const std::string out = folder.Path(std::string(1, c.direction) + "-section.vti").string();
        WriteVtiFile(source, in);
        WriteVtiFile(section, out);
        const std::string command = std::string(KD_PYTHON) + " '" +
                                    KdTest::SourcePath("tests/base/model/check_section_image.py") + "' '" +
                                    in + "' '" + out + "' " + c.direction + " " + std::to_string(c.index);
        // The script makes the comparison and reports it through its exit status; anything but 0
        // fails the case.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
}
