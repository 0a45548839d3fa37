/*
 * Checks the conversion between wx pictures and VTK images in both directions. wx counts rows from
 * the top and VTK counts y from the bottom, so each direction has to turn the rows over. The small
 * test picture has a different colour at each pixel, which makes swapped rows, columns or channels
 * show up. The fixture sends the log to a recording writer during each test, so that the refusal
 * of an unsuitable image can be checked by the record it leaves.
 */
#include "pc/wx/WxVtkImage.h"
#include "tests/pc/wx/WxTestSupport.h"

#include <vtkImageData.h>
#include <vtkNew.h>

#include <array>
#include <string>

namespace {

using Rgb = std::array<int, 3>;

// A 4 x 2 picture whose pixel (x, y) is (10 x + y, 100 + y, 200 - x).
Rgb Expected(int x, int y) { return {10 * x + y, 100 + y, 200 - x}; }

wxImage Picture() {
    wxImage picture(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // For example, pixel (3, 1) becomes (31, 101, 197).
            const Rgb c = Expected(x, y);
            picture.SetRGB(x, y, c[0], c[1], c[2]);
        }
    return picture;
}

// The components of a point lie next to each other, so c is an offset from the point's first byte.
// The cast holds only for unsigned char scalars, and x, y and c must lie inside the image.
int Component(vtkImageData* image, int x, int y, int c) {
    return static_cast<const unsigned char*>(image->GetScalarPointer(x, y, 0))[c];
}

class WxVtkImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::RegisterLevels();
        // SetWriter returns the writer it replaces. TearDown puts that one back, or resets the log
        // when there was none, so later tests don't log into this fixture's writer.
        previous_ = Log::SetWriter(writer, false);
    }
    void TearDown() override {
        if (previous_)
            Log::SetWriter(previous_, false);
        else
            Log::ResetWriter();
    }
    std::shared_ptr<RecordingLogWriter> writer = std::make_shared<RecordingLogWriter>();

private:
    std::shared_ptr<Log::Writer> previous_;
};

TEST_F(WxVtkImageTest, ToVtkImagePutsTopRowAtHighestY) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        wxImage picture = Picture();
        if (alpha) {
            // A new wxImage has no alpha channel, and SetAlpha needs one to write to.
            picture.InitAlpha();
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    picture.SetAlpha(x, y, static_cast<unsigned char>(50 * x + y));
        }
        const auto image = ToVtkImage(picture);
        const int* dimensions = image->GetDimensions();
        EXPECT_EQ(dimensions[0], 4);
        EXPECT_EQ(dimensions[1], 2);
        EXPECT_EQ(dimensions[2], 1);
        EXPECT_EQ(image->GetScalarType(), VTK_UNSIGNED_CHAR);
        // Fatal on a mismatch, because the loops below read up to this many components at each
        // point.
        ASSERT_EQ(image->GetNumberOfScalarComponents(), alpha ? 4 : 3);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                // VTK row 0 is the picture's bottom row, 1. With alpha, the point (3, 0) therefore
                // carries 50 * 3 + 1 = 151.
                const Rgb c = Expected(x, 1 - y);
                EXPECT_EQ(
                    (Rgb{Component(image, x, y, 0), Component(image, x, y, 1), Component(image, x, y, 2)}),
                    c);
                if (alpha) {
                    EXPECT_EQ(Component(image, x, y, 3), 50 * x + (1 - y));
                }
            }
    }
}

TEST_F(WxVtkImageTest, ToVtkImageOfInvalidPictureIsEmpty) {
    EXPECT_EQ(ToVtkImage(wxImage())->GetNumberOfPoints(), 0);
}

TEST_F(WxVtkImageTest, WxVtkImageShowsHighestYOnTopAndOutlivesItsCopies) {
    // The round trip's VTK side is checked above against the picture.
    const auto image = ToVtkImage(Picture());
    wxImage copy;
    {
        WxVtkImage converted;
        converted.SetImageData(image);
        ASSERT_TRUE(converted.IsOk());
        copy = converted;
    }
    // By now the converted object is gone, and this empties the VTK image too, so the copy can
    // match only if it doesn't read its pixels from either.
    image->Initialize();
    ASSERT_EQ(copy.GetSize(), wxSize(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ((Rgb{copy.GetRed(x, y), copy.GetGreen(x, y), copy.GetBlue(x, y)}), Expected(x, y));
}

TEST_F(WxVtkImageTest, ImagesOtherThanRgbBytesAreRefused) {
    struct Case {
        int scalarType;
        int components;
    };
    // The cases miss the accepted form by too few components, too many, or the wrong scalar type.
    // The second has the layout that ToVtkImage gives a picture with alpha.
    for (const Case c : {Case{VTK_UNSIGNED_CHAR, 1}, Case{VTK_UNSIGNED_CHAR, 4}, Case{VTK_FLOAT, 3}}) {
        SCOPED_TRACE(std::to_string(c.components) + " components of type " + std::to_string(c.scalarType));
        writer->records.clear();
        vtkNew<vtkImageData> image;
        image->SetDimensions(4, 2, 1);
        image->AllocateScalars(c.scalarType, c.components);
        WxVtkImage converted;
        // A good image goes in first, so the failed IsOk() below shows that a refusal also drops
        // the picture held before. The single record covers both calls: accepting an image logs
        // nothing.
        converted.SetImageData(ToVtkImage(Picture()));
        converted.SetImageData(image);
        EXPECT_FALSE(converted.IsOk());
        ASSERT_EQ(writer->records.size(), 1u);
        EXPECT_EQ(writer->records[0].tag, "WxVtkImage");
    }
}

} // namespace
