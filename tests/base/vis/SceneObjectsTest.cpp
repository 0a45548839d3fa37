/*
 * Checks the objects of the 3D scene, from iso surfaces and cut planes to cones and lines, on
 * small synthetic volumes. MakeImage fills a 16-bit image from a function of the sample's
 * coordinates; Ball, Blobs and Waves build on it, and the tests pass such images to an object and
 * read back its actor, mapper or output data. Surfaces and contours are compared with VTK's own
 * filters, in Python or in C++, since their exact points are too many to write down. Planes are
 * checked by their display extent and by the values of their output.
 */
#include "base/vis/SceneObjects.h"

#include "ReferenceScript.h"
#include "base/vis/ImageContourFilter.h"
#include "base/vis/LookupTable.h"
#include "base/vis/VtiFile.h"
#include "tests/support/Paths.h"
#include "tests/support/Shell.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkContourFilter.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkOutlineFilter.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Extent = std::array<int, 6>;

// Unsigned 16-bit display values over the extent, filled by f(x, y, z).
template <typename F> vtkSmartPointer<vtkImageData> MakeImage(const Extent& extent, F f) {
    // Extents are inclusive on both ends and need not start at 0. The extent has to be set before
    // AllocateScalars, which sizes the memory from it. The cast is there because SetExtent takes a
    // non-const pointer.
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(const_cast<int*>(extent.data()));
    image->AllocateScalars(VTK_UNSIGNED_SHORT, 1);
    // GetScalarPointer takes coordinates of the extent, not offsets from its corner, so x, y and z
    // run over the extent itself. The result of f is converted to 16 bits, so it must lie in 0 to
    // 65535.
    for (int z = extent[4]; z <= extent[5]; ++z)
        for (int y = extent[2]; y <= extent[3]; ++y)
            for (int x = extent[0]; x <= extent[1]; ++x)
                *static_cast<unsigned short*>(image->GetScalarPointer(x, y, z)) = f(x, y, z);
    return image;
}

// A ball of radius r around (cx, cy, cz): 65535 at the centre falling to 0.
vtkSmartPointer<vtkImageData> Ball(int size, double r) {
    // The ball is centred in x and z, but at 0.8 of the middle in y: for size 24 at 11.5, 9.2,
    // 11.5. Swapped axes therefore show up in the sums of the surface points.
    const double c = (size - 1) / 2.0;
    return MakeImage({0, size - 1, 0, size - 1, 0, size - 1}, [&](int x, int y, int z) {
        // The clamp at 0 matters outside the ball, where 1 - d / r is negative and must not be
        // converted to an unsigned type. A contour at 55 % lies at d = 0.45 r, which is 4.5 for r
        // = 10.
        const double d = std::sqrt((x - c) * (x - c) + (y - 0.8 * c) * (y - 0.8 * c) + (z - c) * (z - c));
        return static_cast<unsigned short>(65535.0 * std::max(0.0, 1.0 - d / r));
    });
}

// Returns the extent by value, so that it can be compared with EXPECT_EQ.
Extent DisplayExtent(vtkImageActor* actor) {
    Extent e;
    actor->GetDisplayExtent(e.data());
    return e;
}

// Makes FirstStage public, so that the test can look at the contour filter at the head of the
// pipeline.
class InspectedIsoSurface : public IsoSurface {
public:
    using IsoSurface::FirstStage;
};

TEST(IsoSurface, ThresholdGivesOneContourOnTheDisplayScale) {
    const struct {
        const char* behaviour;
        // Percent of the 16-bit display range: 0.55 * 65535 = 36044.25.
        std::int8_t percent;
        double value;
    } cases[] = {{"new surface", 55, 36044.25}, {"lowest", 0, 0.0}, {"highest", 100, 65535.0}};
    for (const auto& c : cases) {
        InspectedIsoSurface surface;
        // For 55 nothing is set, so that case checks the value the constructor leaves.
        if (c.percent != 55)
            surface.SetThreshold(c.percent);
        EXPECT_EQ(surface.GetThreshold(), c.percent) << c.behaviour;
        // SafeDownCast gives null if the first stage is not a contour filter, hence the assertion
        // before its use.
        auto* contour = vtkContourFilter::SafeDownCast(surface.FirstStage());
        ASSERT_NE(contour, nullptr);
        // A new threshold has to replace the old contour value; adding one would give two
        // surfaces.
        ASSERT_EQ(contour->GetNumberOfContours(), 1) << c.behaviour;
        EXPECT_DOUBLE_EQ(contour->GetValue(0), c.value) << c.behaviour;
    }
}

TEST(IsoSurface, PropSettingsOfTheConstructor) {
    IsoSurface surface;
    double rgb[3];
    surface.GetColor(rgb);
    EXPECT_EQ(rgb[0], 0.6);
    EXPECT_EQ(rgb[1], 0.0);
    EXPECT_EQ(surface.GetActor()->GetProperty()->GetAmbient(), 0.5);
    EXPECT_EQ(surface.GetActor()->GetProperty()->GetDiffuse(), 0.5);
    EXPECT_EQ(surface.GetActor()->GetMapper(), nullptr); // until an input is connected
}

// Three overlapping balls of different sizes: surfaces that meet in creases
// and parts that stand apart.
vtkSmartPointer<vtkImageData> Blobs(int size) {
    // The first two centres are 9.5 apart, less than the sum of their radii (13), so their values
    // add up in between. The third ball is 16.7 from the second, more than 10, and stands alone.
    const struct { double x, y, z, r; } balls[] = {{8, 9, 10, 7}, {17, 12, 11, 6}, {20, 22, 24, 4}};
    return MakeImage({0, size - 1, 0, size - 1, 0, size - 1}, [&](int x, int y, int z) {
        double value = 0.0;
        for (const auto& b : balls) {
            const double d = std::sqrt((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) + (z - b.z) * (z - b.z));
            value += std::max(0.0, 1.0 - d / b.r);
        }
        // The cap at 1.0 keeps overlapping balls within 16 bits.
        return static_cast<unsigned short>(65535.0 * std::min(value, 1.0));
    });
}

// Waves across the extent, crossing the contour value everywhere and at
// every face of the volume.
vtkSmartPointer<vtkImageData> Waves(const Extent& extent) {
    return MakeImage(extent, [](int x, int y, int z) {
        // The product of sines lies in -1 to 1, so the sample value stays in 0 to 65535. The
        // contour at 36044.25 is where the wave equals 0.1, close to its middle.
        const double wave = std::sin(0.21 * x) * std::sin(0.17 * y) * std::sin(0.33 * z + 0.05 * x);
        return static_cast<unsigned short>(65535.0 * (0.5 + 0.5 * wave));
    });
}

// The same volume through VTK's Python filters, with their defaults, gives
// the same surface: the same points, triangles and normals.
TEST(IsoSurface, MatchesVtkPythonFilters) {
    const struct {
        const char* behaviour;
        vtkSmartPointer<vtkImageData> image;
    } cases[] = {
        {"one ball", Ball(24, 10)},
        {"three balls, two of them merged", Blobs(30)},
        {"a volume of an 8x8 cap scan, its surfaces reaching every face", Waves({0, 115, 0, 302, 0, 39})}};
    for (const auto& c : cases) {
        // Has to stay in scope until the Python command has read the volume from it.
        const ScratchFolder scratch;
        const std::string path = (scratch.Path() / "volume.vti").string();
        WriteVtiFile(c.image, path);
        // The paths are in single quotes, so that the shell keeps a path with spaces as one
        // argument.
        const std::string command = std::string(KD_PYTHON) + " '" +
                                    KdTest::SourcePath("tests/base/vis/isosurface_reference.py") + "' '" +
                                    path + "'";
        int status = -1;
        // The script prints the number of points, the number of triangles and six sums, in this
        // order. Its exit status is checked before any of it is parsed.
        std::istringstream reference(KdTest::CommandOutput(command, &status));
        ASSERT_EQ(status, 0) << c.behaviour;
        long points = -1, triangles = -1;
        std::array<double, 6> sums{};
        ASSERT_TRUE(reference >> points >> triangles) << c.behaviour;
        for (double& sum : sums)
            ASSERT_TRUE(reference >> sum) << c.behaviour;

        // No threshold is set, so the comparison runs at the default of 55 %.
        IsoSurface surface;
        surface.SetInputData(c.image);
        vtkPolyData* strips = surface.GetPolyOutput();
        ASSERT_NE(strips, nullptr) << c.behaviour;
        // Keeps the test from passing on two empty surfaces.
        EXPECT_GT(points, 100) << c.behaviour;
        EXPECT_EQ(strips->GetNumberOfPoints(), points) << c.behaviour;
        // The output can hold triangles both as polygons and inside strips, so both are counted. A
        // strip of n points holds n - 2 triangles: 6 points give 4.
        long stripTriangles = strips->GetNumberOfPolys();
        auto ids = vtkSmartPointer<vtkIdList>::New();
        for (strips->GetStrips()->InitTraversal(); strips->GetStrips()->GetNextCell(ids);)
            stripTriangles += ids->GetNumberOfIds() - 2;
        EXPECT_EQ(stripTriangles, triangles) << c.behaviour;
        // Sums of x, y and z over the points, then of the three normal components. Sums do not
        // depend on the order of the points, so the two surfaces need not number them alike.
        std::array<double, 6> ours{};
        vtkDataArray* normals = strips->GetPointData()->GetNormals();
        ASSERT_NE(normals, nullptr) << c.behaviour;
        for (vtkIdType i = 0; i < strips->GetNumberOfPoints(); ++i)
            for (int axis = 0; axis < 3; ++axis) {
                ours[axis] += strips->GetPoint(i)[axis];
                ours[3 + axis] += normals->GetComponent(i, axis);
            }
        // The tolerance is relative for large sums and absolute for those below 1. The normals can
        // cancel out to almost 0, where a relative limit would be far too strict.
        for (std::size_t i = 0; i < sums.size(); ++i)
            EXPECT_NEAR(ours[i], sums[i], 1e-6 * std::max(1.0, std::fabs(sums[i])))
                << c.behaviour << ", sum " << i;
    }
}

// The points of a contour, in an order of their own, with the scalars the
// contour gave them.
std::vector<std::array<double, 4>> SortedPoints(vtkPolyData* contour) {
    // Two filters can number the same points differently. Sorting by x, then y, z and scalar lets
    // them be compared index by index. Without scalars the fourth value is 0.
    std::vector<std::array<double, 4>> points(static_cast<std::size_t>(contour->GetNumberOfPoints()));
    vtkDataArray* scalars = contour->GetPointData()->GetScalars();
    for (vtkIdType i = 0; i < contour->GetNumberOfPoints(); ++i) {
        const double* p = contour->GetPoint(i);
        points[static_cast<std::size_t>(i)] = {p[0], p[1], p[2], scalars ? scalars->GetComponent(i, 0) : 0.0};
    }
    std::sort(points.begin(), points.end());
    return points;
}

// The image contour makes what VTK's own contour filter makes of the same
// image: the same points with the same scalars and as many triangles, for
// one value and for several; a plane one sample thick goes to the filter.
TEST(ImageContourFilter, ContoursAsVtksContourFilter) {
    const struct {
        const char* behaviour;
        vtkSmartPointer<vtkImageData> image;
        std::vector<double> values;
    } cases[] = {{"three balls, one value", Blobs(30), {36044.25}},
                 {"waves, three values", Waves({0, 40, 0, 30, 0, 20}), {10000.0, 36044.25, 60000.0}},
                 {"a plane one sample thick", Waves({0, 40, 0, 30, 5, 5}), {36044.25}}};
    for (const auto& c : cases) {
        auto ours = vtkSmartPointer<ImageContourFilter>::New();
        auto vtks = vtkSmartPointer<vtkContourFilter>::New();
        // Both filters are driven through the base class with the same input and values. The cast
        // gives the two list entries one common type.
        for (vtkContourFilter* filter : {static_cast<vtkContourFilter*>(ours), vtks.Get()}) {
            filter->SetInputData(c.image);
            for (std::size_t i = 0; i < c.values.size(); ++i)
                filter->SetValue(static_cast<int>(i), c.values[i]);
            // Setting values only marks the filter as changed; the output read below is filled by
            // Update.
            filter->Update();
        }
        vtkPolyData* made = ours->GetOutput();
        vtkPolyData* expected = vtks->GetOutput();
        EXPECT_GT(expected->GetNumberOfPoints(), 100) << c.behaviour;
        EXPECT_EQ(made->GetNumberOfPolys(), expected->GetNumberOfPolys()) << c.behaviour;
        // A volume gives polygons, but the plane one sample thick is flat and its contour consists
        // of lines, so both counts are compared.
        EXPECT_EQ(made->GetNumberOfLines(), expected->GetNumberOfLines()) << c.behaviour;
        const auto madePoints = SortedPoints(made), expectedPoints = SortedPoints(expected);
        // Asserted, because the loop below uses one index for both lists.
        ASSERT_EQ(madePoints.size(), expectedPoints.size()) << c.behaviour;
        // Largest relative difference over coordinates and scalars, with a divisor of at least 1
        // so that values near 0 do not inflate it. At the limit of 1e-5 a scalar of 36044.25 may
        // be off by about 0.36.
        double largest = 0.0;
        for (std::size_t i = 0; i < madePoints.size(); ++i)
            for (int k = 0; k < 4; ++k)
                largest = std::max(largest, std::fabs(madePoints[i][k] - expectedPoints[i][k]) /
                                                std::max(1.0, std::fabs(expectedPoints[i][k])));
        EXPECT_LT(largest, 1e-5) << c.behaviour;
    }
}

TEST(ActorOfVtkActor, BytesBecomeFractions) {
    GenericPolyData object;
    const struct {
        const char* behaviour;
        std::uint8_t alpha;
        double opacity;
    } opacities[] = {{"opaque", 255, 1.0}, {"clear", 0, 0.0}};
    for (const auto& c : opacities) {
        object.SetOpacity(c.alpha);
        EXPECT_EQ(object.GetActor()->GetProperty()->GetOpacity(), c.opacity) << c.behaviour;
    }
    // Full and zero bytes map to exactly 1.0 and 0.0, so the fractions can be compared without a
    // tolerance.
    object.SetColor(255, 255, 0);
    double rgb[3];
    object.GetColor(rgb);
    EXPECT_EQ(rgb[0], 1.0);
    EXPECT_EQ(rgb[1], 1.0);
    EXPECT_EQ(rgb[2], 0.0);
    // Unlike colour and opacity, the line width is passed on without scaling.
    object.SetLineWidth(3);
    EXPECT_EQ(object.GetActor()->GetProperty()->GetLineWidth(), 3.0f);
}

// An object whose last stage makes poly data but draws nothing.
class OutlineOnly : public Actor<vtkActor> {
public:
    // The outline filter is the only stage, and no mapper follows it.
    OutlineOnly() { AppendStage(vtkSmartPointer<vtkOutlineFilter>::New()); }
};

TEST(ActorOfVtkActor, ConnectWithoutMapperLeavesTheActorWithout) {
    OutlineOnly object;
    object.SetInputData(Ball(4, 2));
    // Connecting an input must not make up a mapper: an actor gets one only if its pipeline ends
    // in one.
    EXPECT_EQ(object.GetActor()->GetMapper(), nullptr);

    Outline outline;
    outline.SetInputData(Ball(4, 2));
    ASSERT_NE(outline.GetActor()->GetMapper(), nullptr);
    EXPECT_EQ(outline.GetPolyOutput(), nullptr); // the mapper is last
    double rgb[3];
    outline.GetColor(rgb);
    // Colour components are not negative, so a sum of 0 means that all three are 0, which is
    // black.
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0);
}

TEST(ConeAndLine, ConnectedByTheirConstructors) {
    const double radius = 2.0, height = 5.0;
    // No input is connected here; the constructor alone has to bring the actor a mapper.
    Cone cone(radius, height);
    ASSERT_NE(cone.GetActor()->GetMapper(), nullptr);
    cone.GetActor()->GetMapper()->Update();
    // The axis of the cone lies along x, so the extent in x is the height of 5 and not the
    // diameter of 4.
    const double* bounds = cone.GetActor()->GetMapper()->GetBounds();
    EXPECT_NEAR(bounds[1] - bounds[0], 5.0, 1e-6);
    EXPECT_EQ(cone.GetActor()->GetProperty()->GetInterpolation(), VTK_GOURAUD);

    Line3D line;
    ASSERT_NE(line.GetActor()->GetMapper(), nullptr);
    EXPECT_EQ(line.GetLength(), 1.0);
    line.SetPoint1(3, 0, 7);
    line.SetPoint2(3, 1, 9);
    // SetY moves both end points to the same y. The points (3, 0, 7) and (3, 1, 9) become (3, 5,
    // 7) and (3, 5, 9), which leaves a length of 2 along z.
    line.SetY(5);
    auto* data = vtkPolyData::SafeDownCast(line.GetActor()->GetMapper()->GetInputDataObject(0, 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetNumberOfLines(), 1);
    const double expected[2][3] = {{3, 5, 7}, {3, 5, 9}};
    for (int i = 0; i < 2; ++i)
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(data->GetPoint(i)[a], expected[i][a]) << i << "," << a;
    EXPECT_EQ(line.GetLength(), 2.0);
    // Now both ends are at (3, 5, 1). A line without length is allowed and reports 0.
    line.SetZ(1);
    EXPECT_EQ(line.GetLength(), 0.0);
}

TEST(ConeAndLine, DashedLinesFollowTheirEndPoints) {
    Line3D line;
    // The dashes are set before the end points, so each later move has to lay them out anew.
    line.SetDashes(3.0, 1.0);
    line.SetPoint1(0, 0, 0);
    line.SetPoint2(0, 16, 0);
    // The pointer is kept while the line changes below, so the line has to refill this same poly
    // data and not swap in another.
    auto* data = vtkPolyData::SafeDownCast(line.GetActor()->GetMapper()->GetInputDataObject(0, 0));
    ASSERT_NE(data, nullptr);
    // Three on, one off over 16 mm.
    EXPECT_EQ(data->GetNumberOfLines(), 4);
    // The length is the distance between the end points, gaps included; the four dashes alone add
    // up to 12.
    EXPECT_EQ(line.GetLength(), 16.0);
    line.SetZ(5);
    EXPECT_EQ(data->GetNumberOfLines(), 4);
    EXPECT_EQ(data->GetPoint(0)[2], 5.0);
    // A dash length of 0 turns the pattern off. The end point is then set again, and the geometry
    // is one solid line with two points.
    line.SetDashes(0.0, 0.0);
    line.SetPoint2(0, 16, 0);
    EXPECT_EQ(data->GetNumberOfLines(), 1);
    EXPECT_EQ(data->GetNumberOfPoints(), 2);
}

TEST(CutPlane, SliceIsClampedAlongTheDirectionsAxis) {
    // Planes get a pointer to the table, so it is declared outside the loop and outlives each of
    // them.
    JetLUT table;
    // Ranges of the volume: x 0 to 9, y 2 to 6, z 1 to 4. The X direction picks a slice along z
    // and the Y direction one along y. Neither starts at 0, so an index of 0 is already out of
    // range.
    const Extent volume = {0, 9, 2, 6, 1, 4};
    const struct {
        const char* behaviour;
        bool yDirection;
        int index;
        Extent expected;
    } cases[] = {
        {"X below the first B-scan", false, -3, {0, 9, 2, 6, 1, 1}},
        {"X beyond the last B-scan", false, 99, {0, 9, 2, 6, 4, 4}},
        {"X inside", false, 2, {0, 9, 2, 6, 2, 2}},
        {"Y below the first trace", true, 0, {0, 9, 2, 2, 1, 4}},
        {"Y beyond the last trace", true, 7, {0, 9, 6, 6, 1, 4}},
    };
    for (const auto& c : cases) {
        CutPlane plane(c.yDirection, &table);
        plane.SetInputData(MakeImage(volume, [](int x, int, int) { return static_cast<unsigned short>(x); }));
        // Comes after the input, whose extent supplies the limits: -3 becomes 1 and 99 becomes 4
        // along z.
        plane.SetSliceIndex(c.index);
        EXPECT_EQ(DisplayExtent(plane.GetActor()), c.expected) << c.behaviour;
        EXPECT_TRUE(plane.GetActor()->GetInterpolate()) << c.behaviour;
    }
}

TEST(CutPlane, ColoursWithTheGivenTable) {
    JetLUT jet;
    GreyLUT grey;
    // Built with the jet table and then switched to grey before any input arrives, so the colours
    // below show which of the two is used.
    CutPlane plane(false, &jet);
    plane.SetLookupTable(grey);
    // Two samples, the lowest and the highest display value.
    plane.SetInputData(MakeImage({0, 1, 0, 0, 0, 0}, [](int x, int, int) { return x ? 65535 : 0; }));
    vtkImageData* colours = plane.GetImageOutput();
    // Red, green, blue and alpha for each sample.
    ASSERT_EQ(colours->GetNumberOfScalarComponents(), 4);
    // Red and blue both at 255 for the highest value, as at the white end of a grey table.
    EXPECT_EQ(colours->GetScalarComponentAsDouble(1, 0, 0, 0), 255.0);
    EXPECT_EQ(colours->GetScalarComponentAsDouble(1, 0, 0, 2), 255.0);
    EXPECT_EQ(colours->GetScalarComponentAsDouble(0, 0, 0, 1), 0.0);
}

// The colours are made of the shown slice alone, and a moved slice takes the
// values of its own B-scan or trace.
TEST(CutPlane, ColoursOnlyTheShownSlice) {
    GreyLUT grey;
    const Extent volume = {0, 9, 2, 6, 1, 4};
    // Gives each sample of the volume a value of its own, at most 9604 for (9, 6, 4), so a wrong
    // slice cannot pass for the right one.
    const auto value = [](int x, int y, int z) {
        return static_cast<unsigned short>(x * 1000 + y * 100 + z);
    };
    const struct {
        bool yDirection;
        int index;
        Extent slice;
    } cases[] = {
        {false, 3, {0, 9, 2, 6, 3, 3}}, {false, 1, {0, 9, 2, 6, 1, 1}}, {true, 5, {0, 9, 5, 5, 1, 4}}};
    for (const auto& c : cases) {
        CutPlane plane(c.yDirection, &grey);
        plane.SetInputData(MakeImage(volume, value));
        // For index 1 the plane shows slice 4 first and then moves, so leftovers of the earlier
        // slice would be noticed. The other cases set the same index twice.
        plane.SetSliceIndex(c.index == 1 ? 4 : c.index);
        plane.SetSliceIndex(c.index);
        vtkImageData* colours = plane.GetImageOutput();
        Extent extent;
        colours->GetExtent(extent.data());
        EXPECT_EQ(extent, c.slice) << "index " << c.index;
        // 10 * 5 = 50 points for a slice along z and 10 * 4 = 40 for one along y, where the whole
        // volume has 200.
        EXPECT_EQ(colours->GetNumberOfPoints(), (c.slice[1] - c.slice[0] + 1) *
                                                    (c.slice[3] - c.slice[2] + 1) *
                                                    (c.slice[5] - c.slice[4] + 1));
        // Against the whole volume coloured by VTK with the same table.
        vtkNew<vtkImageMapToColors> whole;
        whole->SetLookupTable(grey.table);
        whole->SetInputData(MakeImage(volume, value));
        whole->Update();
        for (int z = c.slice[4]; z <= c.slice[5]; ++z)
            for (int y = c.slice[2]; y <= c.slice[3]; ++y)
                for (int x = c.slice[0]; x <= c.slice[1]; ++x)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(colours->GetScalarComponentAsDouble(x, y, z, k),
                                  whole->GetOutput()->GetScalarComponentAsDouble(x, y, z, k))
                            << x << " " << y << " " << z << " " << k;
    }
}

// The plane's own axes put the cutting direction first. For 'x' the extent reads z, y, x of the
// volume, for 'y' it reads y, x, z, and 'z' leaves the order as it is. The index is clamped in the
// first pair: for 'x', -1 becomes 1 and 50 becomes 4.
TEST(CutPlane2D, SliceIsClampedInThePermutedAxes) {
    const Extent volume = {0, 9, 2, 6, 1, 4};
    const struct {
        const char* behaviour;
        char axis;
        int index;
        Extent expected;
    } cases[] = {
        {"x below the first B-scan", 'x', -1, {1, 1, 2, 6, 0, 9}},
        {"x beyond the last B-scan", 'x', 50, {4, 4, 2, 6, 0, 9}},
        {"y below the first trace", 'y', 0, {2, 2, 0, 9, 1, 4}},
        {"y inside", 'y', 5, {5, 5, 0, 9, 1, 4}},
        {"z beyond the last sample", 'z', 10, {9, 9, 2, 6, 1, 4}},
        {"z below the first sample", 'z', -5, {0, 0, 2, 6, 1, 4}},
    };
    for (const auto& c : cases) {
        CutPlane2D plane(c.axis);
        plane.SetInputData(MakeImage(volume, [](int x, int y, int z) { return x + 10 * y + 100 * z; }));
        plane.SetSliceIndex(c.index);
        EXPECT_EQ(DisplayExtent(plane.GetActor()), c.expected) << c.behaviour;
        EXPECT_EQ(plane.GetActor()->GetOpacity(), 1.0) << c.behaviour;
    }
}

TEST(CutPlane2D, ZKeepsTheAxesAndNoInputDoesNothing) {
    CutPlane2D plane('z');
    // Without an input there is no range to clamp to, so setting an index must leave the display
    // extent alone.
    const Extent before = DisplayExtent(plane.GetActor());
    plane.SetSliceIndex(3);
    EXPECT_EQ(DisplayExtent(plane.GetActor()), before);

    plane.SetInputData(
        MakeImage({0, 2, 0, 1, 0, 1}, [](int x, int y, int z) { return x + 10 * y + 100 * z; }));
    vtkImageData* out = plane.GetImageOutput();
    // The values pass through unscaled and in place: 2 + 10 * 1 = 12 here, and 1 + 100 * 1 = 101
    // at (1, 0, 1).
    EXPECT_EQ(out->GetScalarComponentAsDouble(2, 1, 0, 0), 12.0);
    EXPECT_EQ(out->GetScalarComponentAsDouble(1, 0, 1, 0), 101.0);
}

} // namespace
