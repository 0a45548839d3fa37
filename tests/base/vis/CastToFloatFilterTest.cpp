#include "base/vis/CastToFloatFilter.h"
#include "VisTestSupport.h"

#include <vtkImageCast.h>
#include <vtkImageClip.h>

#include <cstring>

namespace {

// Values spread over the whole range of the type, fractions and signs
// included where it has them, so that every rounding of the cast shows.
vtkSmartPointer<vtkImageData> Raw(int type, int components, int samples, int traces, int bscans) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetExtent(3, 3 + samples - 1, -2, -2 + traces - 1, 5, 5 + bscans - 1);
    image->AllocateScalars(type, components);
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    const double low = std::max(scalars->GetDataTypeMin(), -1e9);
    const double span = std::min(scalars->GetDataTypeMax(), 1e9) - low;
    for (vtkIdType i = 0; i < scalars->GetNumberOfValues(); ++i) {
        const double fraction = static_cast<double>((i * 7919) % 100003) / 100003.0;
        scalars->SetVariantValue(i, vtkVariant(low + span * fraction + 0.371));
    }
    return image;
}

std::vector<float> Values(vtkImageData* image) {
    const auto* first = static_cast<const float*>(image->GetScalarPointer());
    return {first, first + image->GetNumberOfPoints() * image->GetNumberOfScalarComponents()};
}

// What vtkImageCast makes of the same input, after a clip of its data to the
// requested extent when there is one.
std::vector<float> CastByVtk(vtkImageData* raw, const int* extent) {
    vtkNew<vtkImageClip> clip;
    clip->SetInputData(raw);
    clip->ClipDataOn();
    if (extent)
        clip->SetOutputWholeExtent(const_cast<int*>(extent));
    vtkNew<vtkImageCast> cast;
    cast->SetOutputScalarTypeToFloat();
    cast->SetInputConnection(clip->GetOutputPort());
    cast->Update();
    return Values(cast->GetOutput());
}

using CastToFloatFilterTest = VisTest;

// At the size of an 8x8 image scan's B-scans, on all threads and on one.
TEST_F(CastToFloatFilterTest, EveryValueIsVtkImageCastsOnAnyNumberOfThreads) {
    const struct {
        const char* name;
        int type;
        int components;
    } cases[] = {
        {"A/D counts", VTK_SHORT, 1},     {"unsigned counts", VTK_UNSIGNED_SHORT, 1},
        {"floats", VTK_FLOAT, 1},         {"doubles", VTK_DOUBLE, 1},
        {"bytes", VTK_UNSIGNED_CHAR, 1},  {"wide integers", VTK_INT, 1},
        {"two components", VTK_SHORT, 2},
    };
    for (const auto& c : cases) {
        const auto raw = Raw(c.type, c.components, 512, 280, 8);
        const std::vector<float> expected = CastByVtk(raw, nullptr);
        for (const int threads : {omp_get_max_threads(), 1}) {
            const StageThreads held(threads);
            vtkNew<CastToFloatFilter> cast;
            cast->SetInputData(raw);
            cast->Update();
            vtkImageData* out = cast->GetOutput();
            ASSERT_EQ(out->GetScalarType(), VTK_FLOAT) << c.name;
            EXPECT_EQ(out->GetNumberOfScalarComponents(), c.components) << c.name;
            EXPECT_EQ(std::memcmp(out->GetExtent(), raw->GetExtent(), 6 * sizeof(int)), 0) << c.name;
            EXPECT_TRUE(Values(out) == expected) << c.name << " on " << threads << " threads";
        }
    }
}

// A consumer that asks for less than the input holds gets its part only,
// read from the input in place.
TEST_F(CastToFloatFilterTest, APartOfTheInputGivesThatPartOnly) {
    const auto raw = Raw(VTK_SHORT, 1, 40, 12, 6);
    const int part[6] = {10, 29, 0, 4, 7, 9};
    vtkNew<CastToFloatFilter> cast;
    cast->SetInputData(raw);
    cast->UpdateExtent(part);
    vtkImageData* out = cast->GetOutput();
    EXPECT_EQ(std::memcmp(out->GetExtent(), part, sizeof(part)), 0);
    EXPECT_TRUE(Values(out) == CastByVtk(raw, part));
}

} // namespace
