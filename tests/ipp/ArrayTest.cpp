#include "ExpectIppException.h"
#include "ReferenceData.h"

#include "ipp/Array.h"
#include "ipp/Array2D.h"
#include "ipp/Array3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Array, OwnedArrayIsZeroedAndBoundsChecked) {
    IPP::Array<float> a(5);
    EXPECT_TRUE(a.OwnsData());
    EXPECT_EQ(a.GetLength(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i], 0.0f);
    }
    ExpectIppException([&] { a[-1] = 1.0f; }, -2, "Index exceeds IPP::Array bounds");
    ExpectIppException([&] { a[5] = 1.0f; }, -2, "Index exceeds IPP::Array bounds");
}

TEST(Array, ViewWritesThroughAndNeverReleases) {
    std::vector<float> memory(4, 1.0f);
    {
        IPP::Array<float> view(memory.data(), 4);
        EXPECT_FALSE(view.OwnsData());
        view.MulC(3.0f);
    }
    // Still the caller's memory, and still valid after the view ended.
    EXPECT_EQ(memory, std::vector<float>(4, 3.0f));
}

TEST(Array, MovedFromArraysAreEmpty) {
    IPP::Array<float> a(3);
    a[1] = 4.0f;
    IPP::Array<float> b(std::move(a));
    EXPECT_EQ(b[1], 4.0f);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_THROW(a[0], IPP::Exception);

    IPP::Array2D<float> plane(2, 2);
    IPP::Array2D<float> movedPlane = std::move(plane);
    EXPECT_EQ(movedPlane.GetLength(), 4);
    EXPECT_THROW(plane(0, 0), IPP::Exception);

    IPP::Array3D<float> volume(2, 2, 2);
    IPP::Array3D<float> movedVolume = std::move(volume);
    EXPECT_EQ(movedVolume.GetLength(), 8);
    EXPECT_THROW(volume(0, 0, 0), IPP::Exception);
}

TEST(Array, NegativeLengthThrowsBadAlloc) {
    EXPECT_THROW(IPP::Array<float>(-1), std::bad_alloc);
    EXPECT_THROW(IPP::Array2D<float>(std::numeric_limits<int>::max(), 2), std::bad_alloc);
}

TEST(Array, ArithmeticAndThresholdsWorkInPlace) {
    std::vector<float> memory = {-2.0f, 0.5f, 3.0f, 10.0f};
    IPP::Array<float> a(memory.data(), 4);
    a.AddC(1.0f);
    a.MulC(2.0f);
    a.DivC(4.0f);
    EXPECT_EQ(memory, (std::vector<float>{-0.5f, 0.75f, 2.0f, 5.5f}));
    a.ThresholdGT(2.0f);
    a.ThresholdLT(0.0f);
    EXPECT_EQ(memory, (std::vector<float>{0.0f, 0.75f, 2.0f, 2.0f}));
    ExpectIppException([&] { a.DivC(0.0f); }, ippStsDivByZeroErr, "IPP::Exception::ippsDivC_32f_I");
}

TEST(Array, StatisticsOverCountsAndRanges) {
    std::vector<float> memory = {4.0f, -1.0f, 9.0f, 2.0f, 9.0f, 0.0f};
    const IPP::Array<float> a(memory.data(), 6);
    EXPECT_EQ(a.Max(), 9.0f);
    EXPECT_EQ(a.Max(2), 4.0f);
    EXPECT_EQ(a.Min(), -1.0f);
    EXPECT_FLOAT_EQ(a.Mean(), 23.0f / 6.0f);
    // Start clamped into the array; the count cut at its end.
    EXPECT_FLOAT_EQ(a.Mean(4, 10), 4.5f);
    EXPECT_FLOAT_EQ(a.Mean(-3, 2), 1.5f);
    EXPECT_FLOAT_EQ(a.Mean(99, 0), 0.0f);
    float value = 0.0f;
    EXPECT_EQ(a.MaxIndex(&value), 2); // the first of the two nines
    EXPECT_EQ(value, 9.0f);
    // A count beyond the array is refused rather than read past it.
    ExpectIppException([&] { a.Max(7); }, -2, "Index exceeds IPP::Array bounds");
}

TEST(Array, MaxIndexOfAnEmptyArrayIsMinusOne) {
    const IPP::Array<float> empty(0);
    float value = 5.0f;
    EXPECT_EQ(empty.MaxIndex(&value), -1);
    EXPECT_EQ(value, 0.0f);
}

TEST(Array, CopyTakesTheSmallerLengthByDefault) {
    std::vector<float> from = {1.0f, 2.0f, 3.0f};
    std::vector<float> to(5, -1.0f);
    IPP::Array<float> source(from.data(), 3);
    IPP::Array<float> target(to.data(), 5);
    target.Copy(source);
    EXPECT_EQ(to, (std::vector<float>{1.0f, 2.0f, 3.0f, -1.0f, -1.0f}));
    target.Set(0.0f);
    target.Copy(source, 2);
    EXPECT_EQ(to, (std::vector<float>{1.0f, 2.0f, 0.0f, 0.0f, 0.0f}));
    ExpectIppException([&] { target.Copy(source, 4); }, -2, "Index exceeds IPP::Array bounds");
}

struct DimensionCase {
    const char* name;
    std::function<void()> call;
    const char* text;
};

TEST(Array, OperationsOnUnequalLengthsAreRefused) {
    IPP::Array<float> four(4);
    IPP::Array<float> three(3);
    IPP::Array<Ipp32fc> complexThree(3);
    const DimensionCase cases[] = {
        {"MultiplyElements", [&] { four.MultiplyElements(three); },
         "IPP::Array::MultiplyElements - Dimensions are not equal"},
        {"MagnitudesOfElements", [&] { four.MagnitudesOfElements(complexThree); },
         "IPP::Array::MagnitudesOfElements - Dimensions are not equal"},
        {"CumSum", [&] { four.CumSum(three); }, "IPP::Array::CumSum - Dimensions are not equal"},
        {"RootMeanSquare", [&] { four.RootMeanSquare(three, 1.0f); },
         "IPP::Array::RootMeanSquare - Dimensions are not equal"},
        {"RootMeanSquareTooShort", [&] { IPP::Array<float>(2).RootMeanSquare(IPP::Array<float>(2), 1.0f); },
         "IPP::Array::RootMeanSquare - too short"},
        {"RootMeanSquareDeltaZero", [&] { four.RootMeanSquare(IPP::Array<float>(4), 0.0f); },
         "IPP::Array::RootMeanSquare - delta must not be 0"},
    };
    for (const DimensionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectIppException(c.call, -2, c.text);
    }
}

TEST(Array, ConvoluteNeedsRoomForTheFullConvolution) {
    std::vector<float> a = {1.0f, 2.0f, 3.0f, 4.0f};
    std::vector<float> b = {1.0f, -1.0f, 0.5f};
    const IPP::Array<float> viewA(a.data(), 4);
    const IPP::Array<float> viewB(b.data(), 3);
    IPP::Array<float> tooSmall(5);
    ExpectIppException([&] { tooSmall.Convolute(viewA, viewB); }, -2,
                       "IPP::Array::Convolute - Target dimension is too small");
    IPP::Array<float> target(7);
    target.Set(42.0f);
    target.Convolute(viewA, viewB);
    const float expected[] = {1.0f, 1.0f, 1.5f, 2.0f, -2.5f, 2.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(target[i], expected[i]) << i;
    }
    EXPECT_EQ(target[6], 42.0f); // beyond the convolution: untouched
}

TEST(Array, CumSumMatchesNumPySinglePrecision) {
    const std::vector<Ipp32f> input = ReferenceData::Instance().Floats("stats_in");
    const int n = static_cast<int>(input.size());
    IPP::Array<float> sums(n);
    sums.CumSum(IPP::Array<float>(const_cast<float*>(input.data()), n));
    EXPECT_LT(RelativeError(ReferenceData::Instance().Values("stats_cumsum"), Widened(sums.GetData(), n)),
              1e-6);
}

TEST(Array, RootMeanSquareSeriesMatchesNumPy) {
    std::vector<Ipp32f> input = ReferenceData::Instance().Floats("rms_in");
    const int n = static_cast<int>(input.size());
    IPP::Array<float> series(n);
    series.RootMeanSquare(IPP::Array<float>(input.data(), n), 0.25f);
    EXPECT_LT(RelativeError(ReferenceData::Instance().Values("rms_out"), Widened(series.GetData(), n)), 1e-6);
    EXPECT_EQ(series[n - 1], series[n - 2]);
}

TEST(Array, MagnitudesMatchNumPy) {
    std::vector<Ipp32fc> input = ReferenceData::Instance().Complex("magnitude_in");
    const int n = static_cast<int>(input.size());
    IPP::Array<float> magnitudes(n);
    magnitudes.MagnitudesOfElements(IPP::Array<Ipp32fc>(input.data(), n));
    EXPECT_LT(
        RelativeError(ReferenceData::Instance().Values("magnitude_out"), Widened(magnitudes.GetData(), n)),
        1e-6);
}

TEST(Array, ComplexElementProducts) {
    std::vector<Ipp32fc> a = {{1.0f, 2.0f}, {0.0f, 1.0f}};
    std::vector<Ipp32fc> b = {{3.0f, -1.0f}, {0.0f, 1.0f}};
    IPP::Array<Ipp32fc> viewA(a.data(), 2);
    viewA.MultiplyElements(IPP::Array<Ipp32fc>(b.data(), 2));
    EXPECT_FLOAT_EQ(a[0].re, 5.0f);
    EXPECT_FLOAT_EQ(a[0].im, 5.0f);
    EXPECT_FLOAT_EQ(a[1].re, -1.0f);
    EXPECT_FLOAT_EQ(a[1].im, 0.0f);
}

TEST(Array2D, ElementsLieRowByRowAndAreBoundsChecked) {
    IPP::Array2D<float> a(3, 2);
    EXPECT_EQ(a.GetSize(1), 3);
    EXPECT_EQ(a.GetSize(2), 2);
    EXPECT_EQ(a.GetSize(3), 0);
    EXPECT_EQ(a.GetLength(), 6);
    a(2, 1) = 7.0f;
    EXPECT_EQ(a.GetData()[2 + 1 * 3], 7.0f);
    for (const auto& [x, y] : {std::pair{3, 0}, std::pair{0, 2}, std::pair{-1, 0}, std::pair{0, -1}}) {
        ExpectIppException([&] { a(x, y) = 1.0f; }, -2, "Index exceeds IPP::Array2D bounds");
    }
    ExpectIppException([&] { a.Row(2); }, -2, "Index exceeds IPP::Array2D bounds");
}

TEST(Array2D, RowIsAViewIntoTheArray) {
    IPP::Array2D<float> a(4, 3);
    IPP::Array<float> row = a.Row(1);
    EXPECT_FALSE(row.OwnsData());
    EXPECT_EQ(row.GetLength(), 4);
    row.Set(2.0f);
    EXPECT_EQ(a(0, 1), 2.0f);
    EXPECT_EQ(a(3, 1), 2.0f);
    EXPECT_EQ(a(0, 0), 0.0f);
    EXPECT_EQ(a(0, 2), 0.0f);
}

TEST(Array2D, TransposeMapsXYToYX) {
    IPP::Array2D<float> source(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            source(x, y) = static_cast<float>(10 * x + y);
        }
    }
    IPP::Array2D<float> target(2, 3);
    target.Transpose(source);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(target(x, y), source(y, x));
        }
    }
    IPP::Array2D<float> sameShape(3, 2);
    ExpectIppException([&] { sameShape.Transpose(source); }, -2,
                       "IPP::Array2D::Transpose - dimensions are not compatible");
}

TEST(Array2D, TransposeOfLargeComplexArrayCrossesBlocks) {
    IPP::Array2D<Ipp32fc> source(70, 45);
    for (int y = 0; y < 45; ++y) {
        for (int x = 0; x < 70; ++x) {
            source(x, y) = Ipp32fc{static_cast<float>(x), static_cast<float>(y)};
        }
    }
    IPP::Array2D<Ipp32fc> target(45, 70);
    target.Transpose(source);
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 45; ++x) {
            ASSERT_EQ(target(x, y).re, static_cast<float>(y));
            ASSERT_EQ(target(x, y).im, static_cast<float>(x));
        }
    }
}

// Float arrays turn in 4 x 4 blocks; sizes that are no multiple of 4 leave
// edges outside the blocks, and a B-scan's 512 x 280 crosses many tiles.
TEST(Array2D, TransposeOfFloatArraysOfAnySize) {
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 5}, std::pair{4, 4}, std::pair{37, 70},
                                        std::pair{512, 280}, std::pair{280, 511}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        IPP::Array2D<Ipp32f> source(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                source(x, y) = static_cast<float>(x + 1000 * y);
            }
        }
        IPP::Array2D<Ipp32f> target(height, width);
        target.Transpose(source);
        for (int y = 0; y < width; ++y) {
            for (int x = 0; x < height; ++x) {
                ASSERT_EQ(target(x, y), source(y, x)) << x << ", " << y;
            }
        }
    }
}

TEST(Array3D, ElementIndexIsSampleTraceThenBscan) {
    std::vector<int> volume(4 * 3 * 2);
    IPP::Array3D<int> a(volume.data(), 4, 3, 2);
    EXPECT_FALSE(a.OwnsData());
    EXPECT_EQ(a.GetLength(), 24);
    a(3, 2, 1) = 5;
    EXPECT_EQ(volume[3 + 4 * (2 + 3 * 1)], 5);
    for (const auto& [s, t, b] :
         {std::tuple{4, 0, 0}, std::tuple{0, 3, 0}, std::tuple{0, 0, 2}, std::tuple{-1, 0, 0}}) {
        ExpectIppException([&] { a(s, t, b) = 1; }, -2, "Index exceeds IPP::Array3D bounds");
    }
}

} // namespace
