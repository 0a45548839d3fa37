#include "ExpectIppException.h"
#include "ReferenceData.h"

#include "ipp/Array.h"
#include "ipp/Transforms.h"
#include "ipp/Wrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Single-precision transforms of unit-variance data against double-precision
// NumPy: errors grow like log2(N) times the float epsilon.
constexpr double kTransformTolerance = 2e-6;

const ReferenceData& Ref() { return ReferenceData::Instance(); }

struct ScalingCase {
    const char* name;
    int flag;
    // NumPy's norm of the forward and of the inverse transform.
    const char* forwardNorm;
    const char* inverseNorm;
};

// NumPy's "backward" leaves the forward unscaled and divides the inverse by N;
// an unscaled inverse is NumPy's "forward" inverse.
const ScalingCase kScalings[] = {
    {"InverseDividedByN", IPP_FFT_DIV_INV_BY_N, "backward", "backward"},
    {"ForwardDividedByN", IPP_FFT_DIV_FWD_BY_N, "forward", "forward"},
    {"BothDividedBySqrtN", IPP_FFT_DIV_BY_SQRTN, "ortho", "ortho"},
    {"Unscaled", IPP_FFT_NODIV_BY_ANY, "backward", "forward"},
};

TEST(Transforms, OneDimensionalDftMatchesNumPyInEveryScaling) {
    for (const int n : {1, 7, 64, 100, 1000}) {
        const std::vector<Ipp32fc> input = Ref().Complex("dft_in_" + std::to_string(n));
        for (const ScalingCase& scaling : kScalings) {
            SCOPED_TRACE(std::string(scaling.name) + " length " + std::to_string(n));
            const IPP::DFTSpec spec(n, scaling.flag, ippAlgHintFast);
            IPP::Array<Ipp32fc> out(n);
            IPP::ippsDFTFwd_CToC_32fc(input.data(), out.GetData(), spec);
            EXPECT_LT(RelativeError(Ref().Values(std::string("dft_fwd_") + scaling.forwardNorm + "_" +
                                                 std::to_string(n)),
                                    Interleaved(out.GetData(), n)),
                      kTransformTolerance);
            IPP::ippsDFTInv_CToC_32fc(input.data(), out.GetData(), spec);
            EXPECT_LT(RelativeError(Ref().Values(std::string("dft_inv_") + scaling.inverseNorm + "_" +
                                                 std::to_string(n)),
                                    Interleaved(out.GetData(), n)),
                      kTransformTolerance);
        }
    }
}

TEST(Transforms, InPlaceAndUnalignedArraysGiveTheSameResult) {
    const int n = 100;
    const std::vector<Ipp32fc> input = Ref().Complex("dft_in_100");
    const std::vector<double>& expected = Ref().Values("dft_fwd_backward_100");
    const IPP::DFTSpec spec(n, IPP_FFT_NODIV_BY_ANY, ippAlgHintAccurate);

    IPP::Array<Ipp32fc> inPlace(n);
    std::copy(input.begin(), input.end(), inPlace.GetData());
    IPP::ippsDFTFwd_CToC_32fc(inPlace.GetData(), inPlace.GetData(), spec);
    EXPECT_LT(RelativeError(expected, Interleaved(inPlace.GetData(), n)), kTransformTolerance);

    // One complex value past an aligned start is off FFTW's SIMD alignment.
    IPP::Array<Ipp32fc> shifted(n + 1);
    std::copy(input.begin(), input.end(), shifted.GetData() + 1);
    IPP::ippsDFTFwd_CToC_32fc(shifted.GetData() + 1, shifted.GetData() + 1, spec);
    EXPECT_LT(RelativeError(expected, Interleaved(shifted.GetData() + 1, n)), kTransformTolerance);
}

TEST(Transforms, OneDimensionalFftInverseIsUnscaledNumPyInverse) {
    const std::vector<Ipp32fc> input = Ref().Complex("dft_in_64");
    const IPP::FFTSpec spec(6, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
    ASSERT_EQ(spec.GetLength(), 64);
    IPP::Array<Ipp32fc> out(64);
    IPP::ippsFFTInv_CToC_32fc(input.data(), out.GetData(), spec);
    EXPECT_LT(RelativeError(Ref().Values("dft_inv_forward_64"), Interleaved(out.GetData(), 64)),
              kTransformTolerance);
}

TEST(Transforms, TwoDimensionalFftMatchesNumPyInPlaceAndOutOfPlace) {
    for (const auto& [orderX, orderY] : {std::pair{3, 2}, std::pair{4, 4}}) {
        const int width = 1 << orderX;
        const int height = 1 << orderY;
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const std::vector<Ipp32fc> input = Ref().Complex("dft2_in_" + size);
        const IPP::FFTSpec2D spec(orderX, orderY, IPP_FFT_DIV_INV_BY_N, ippAlgHintAccurate);
        const int step = width * static_cast<int>(sizeof(Ipp32fc));

        IPP::Array<Ipp32fc> out(width * height);
        IPP::ippiFFTFwd_CToC_32fc_C1R(input.data(), step, out.GetData(), step, spec);
        EXPECT_LT(RelativeError(Ref().Values("dft2_fwd_" + size), Interleaved(out.GetData(), width * height)),
                  kTransformTolerance);

        std::copy(input.begin(), input.end(), out.GetData());
        IPP::ippiFFTFwd_CToC_32fc_C1IR(out.GetData(), step, spec);
        EXPECT_LT(RelativeError(Ref().Values("dft2_fwd_" + size), Interleaved(out.GetData(), width * height)),
                  kTransformTolerance);

        std::copy(input.begin(), input.end(), out.GetData());
        IPP::ippiFFTInv_CToC_32fc_C1IR(out.GetData(), step, spec);
        EXPECT_LT(RelativeError(Ref().Values("dft2_inv_" + size), Interleaved(out.GetData(), width * height)),
                  kTransformTolerance);
    }
}

TEST(Transforms, TwoDimensionalDftOfAnySizeMatchesNumPy) {
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{12, 7}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const std::vector<Ipp32fc> input = Ref().Complex("dft2_in_" + size);
        const IPP::DFTSpec2D spec(width, height, IPP_FFT_NODIV_BY_ANY, ippAlgHintAccurate);
        const int step = width * static_cast<int>(sizeof(Ipp32fc));
        IPP::Array<Ipp32fc> out(width * height);
        IPP::ippiDFTFwd_CToC_32fc_C1R(input.data(), step, out.GetData(), step, spec);
        EXPECT_LT(RelativeError(Ref().Values("dft2_fwd_" + size), Interleaved(out.GetData(), width * height)),
                  kTransformTolerance);
    }
}

TEST(Transforms, RealTwoDimensionalFftMatchesNumPyBothWays) {
    for (const auto& [orderX, orderY] : {std::pair{1, 0}, std::pair{3, 2}, std::pair{5, 4}}) {
        const int width = 1 << orderX;
        const int height = 1 << orderY;
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const std::vector<Ipp32f> input = Ref().Floats("rfft2_in_" + size);
        const IPP::RealFFTSpec2D spec(orderX, orderY, ippAlgHintAccurate);
        ASSERT_EQ(spec.GetSpectrumWidth(), width / 2 + 1);
        const int bins = spec.GetSpectrumWidth() * height;
        IPP::Array<Ipp32fc> spectrum(bins);
        IPP::ippiFFTFwd_RToHalf_32f(input.data(), spectrum.GetData(), spec);
        EXPECT_LT(RelativeError(Ref().Values("rfft2_fwd_" + size), Interleaved(spectrum.GetData(), bins)),
                  kTransformTolerance);

        // Unscaled: the image comes back width * height times over.
        std::vector<Ipp32f> back(input.size());
        IPP::ippiFFTInv_HalfToR_32f(spectrum.GetData(), back.data(), spec);
        std::vector<double> expected(input.begin(), input.end());
        for (double& value : expected) {
            value *= width * height;
        }
        EXPECT_LT(RelativeError(expected, Widened(back.data(), width * height)), kTransformTolerance);
    }
}

// A B-scan of 280 traces of 512 samples padded to 512 rows: the transform
// told of the padding gives the spectrum of the whole image, and back the
// used rows of it.
TEST(Transforms, RealTwoDimensionalFftOfPaddedRowsMatchesTheWholeImage) {
    constexpr int kOrder = 9;
    constexpr int kSize = 1 << kOrder;
    constexpr int kUsedRows = 280;
    const IPP::RealFFTSpec2D whole(kOrder, kOrder, ippAlgHintAccurate);
    const IPP::RealFFTSpec2D padded(kOrder, kOrder, kUsedRows, ippAlgHintAccurate);
    IPP::Array<Ipp32f> image(kSize * kSize);
    image.Set(0.0f);
    for (int row = 0; row < kUsedRows; ++row)
        for (int column = 0; column < kSize; ++column)
            image[row * kSize + column] = std::sin(0.37f * static_cast<float>(column) + 0.11f * row * row) +
                                          static_cast<float>((row * 7 + column * 13) % 50) / 50.0f;
    const int bins = whole.GetSpectrumWidth() * kSize;
    IPP::Array<Ipp32fc> expected(bins);
    IPP::Array<Ipp32fc> spectrum(bins);
    IPP::ippiFFTFwd_RToHalf_32f(image.GetData(), expected.GetData(), whole);
    IPP::ippiFFTFwd_RToHalf_32f(image.GetData(), spectrum.GetData(), padded);
    EXPECT_LT(RelativeError(Interleaved(expected.GetData(), bins), Interleaved(spectrum.GetData(), bins)),
              kTransformTolerance);

    IPP::Array<Ipp32f> expectedBack(kSize * kSize);
    IPP::Array<Ipp32f> back(kSize * kSize);
    IPP::ippiFFTInv_HalfToR_32f(expected.GetData(), expectedBack.GetData(), whole);
    IPP::ippiFFTInv_HalfToR_32f(spectrum.GetData(), back.GetData(), padded);
    EXPECT_LT(RelativeError(Widened(expectedBack.GetData(), kUsedRows * kSize),
                            Widened(back.GetData(), kUsedRows * kSize)),
              kTransformTolerance);
}

TEST(Transforms, TwoDimensionalStepsMaySkipPaddingBetweenRows) {
    // Rows of 8 values stored 11 apart on the way in and 9 apart on the way out.
    const int width = 8;
    const int height = 4;
    const std::vector<Ipp32fc> input = Ref().Complex("dft2_in_8x4");
    std::vector<Ipp32fc> padded(11 * height, Ipp32fc{99.0f, 99.0f});
    for (int y = 0; y < height; ++y) {
        std::copy_n(input.begin() + y * width, width, padded.begin() + y * 11);
    }
    std::vector<Ipp32fc> out(9 * height);
    const IPP::FFTSpec2D spec(3, 2, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
    IPP::ippiFFTFwd_CToC_32fc_C1R(padded.data(), 11 * sizeof(Ipp32fc), out.data(), 9 * sizeof(Ipp32fc), spec);
    std::vector<Ipp32fc> packed;
    for (int y = 0; y < height; ++y) {
        packed.insert(packed.end(), out.begin() + y * 9, out.begin() + y * 9 + width);
    }
    EXPECT_LT(RelativeError(Ref().Values("dft2_fwd_8x4"), Interleaved(packed.data(), width * height)),
              kTransformTolerance);
}

TEST(Transforms, HilbertMatchesSciPyAtAnyLength) {
    // Lengths above 1024 are transformed like any other.
    for (const int n : {1, 2, 7, 64, 1000, 2048, 4099}) {
        SCOPED_TRACE(n);
        const std::vector<Ipp32f> input = Ref().Floats("hilbert_in_" + std::to_string(n));
        const IPP::HilbertSpec spec(n, ippAlgHintFast);
        IPP::Array<Ipp32fc> out(n);
        IPP::ippsHilbert_32f32fc(input.data(), out.GetData(), spec);
        EXPECT_LT(
            RelativeError(Ref().Values("hilbert_out_" + std::to_string(n)), Interleaved(out.GetData(), n)),
            kTransformTolerance);
    }
}

TEST(Transforms, HilbertEnvelopesMatchSciPyAtAnyLength) {
    // 482 = 2 * 241, 511 = 7 * 73 and the prime 4099 take the padded
    // convolution; three traces are a short batch. The traces x, -x and 2x of a
    // volume whose rows start off the SIMD alignment have the envelopes
    // |h|, |h| and 2|h| of SciPy's analytic signal h of x.
    for (const int n : {1, 2, 7, 64, 482, 511, 1000, 4099}) {
        SCOPED_TRACE(n);
        const std::vector<Ipp32f> input = Ref().Floats("hilbert_in_" + std::to_string(n));
        const std::vector<double>& analytic = Ref().Values("hilbert_out_" + std::to_string(n));
        const float factors[3] = {1.0f, -1.0f, 2.0f};
        const int srcStride = n + 1;
        const int dstStride = n + 2;
        std::vector<Ipp32f> volume(3 * static_cast<std::size_t>(srcStride));
        for (int t = 0; t < 3; ++t) {
            for (int i = 0; i < n; ++i) {
                volume[static_cast<std::size_t>(t * srcStride + i)] = factors[t] * input[i];
            }
        }
        std::vector<Ipp32f> envelopes(3 * static_cast<std::size_t>(dstStride));
        const IPP::HilbertSpec spec(n, ippAlgHintFast);
        IPP::HilbertEnvelopes(volume.data(), srcStride, envelopes.data(), dstStride, 3, spec);
        for (int t = 0; t < 3; ++t) {
            std::vector<double> expected(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                expected[i] = std::fabs(factors[t]) * std::hypot(analytic[2 * i], analytic[2 * i + 1]);
            }
            EXPECT_LT(RelativeError(expected, Widened(envelopes.data() + t * dstStride, n)),
                      kTransformTolerance)
                << "trace " << t;
        }
    }
}

// Squares of such values leave the float range; the envelope scales with
// the trace all the same.
TEST(Transforms, HilbertEnvelopesKeepTheirScaleFromTinyToHuge) {
    const int n = 64;
    const std::vector<Ipp32f> input = Ref().Floats("hilbert_in_64");
    const IPP::HilbertSpec spec(n, ippAlgHintFast);
    std::vector<Ipp32f> unit(n);
    IPP::HilbertEnvelopes(input.data(), n, unit.data(), n, 1, spec);
    for (const float scale : {1e-30f, 1e-20f, 1e20f, 1e30f}) {
        SCOPED_TRACE(scale);
        std::vector<Ipp32f> scaled(input);
        for (Ipp32f& value : scaled) {
            value *= scale;
        }
        std::vector<Ipp32f> envelope(n);
        IPP::HilbertEnvelopes(scaled.data(), n, envelope.data(), n, 1, spec);
        std::vector<double> expected(n);
        for (int i = 0; i < n; ++i) {
            expected[i] = static_cast<double>(unit[i]) * scale;
        }
        EXPECT_LT(RelativeError(expected, Widened(envelope.data(), n)), kTransformTolerance);
    }
}

// The maxima are those of the stored envelopes, bit for bit, at direct and
// padded lengths, in short batches, from tiny to huge traces (the magnitudes
// in double), for a zero trace and for a trace that starts with NaN.
TEST(Transforms, HilbertEnvelopeMaximaAreTheEnvelopesLargestValues) {
    for (const int n : {1, 3, 64, 511, 512}) {
        SCOPED_TRACE(n);
        constexpr int kTraces = 11;
        const int stride = n + 3;
        std::vector<Ipp32f> traces(static_cast<std::size_t>(kTraces) * stride, 0.0f);
        const float scales[kTraces] = {1.0f, -2.0f,  1e-30f, 1e30f, 0.0f, 1.0f,
                                       3.0f, 1e-20f, 1e20f,  0.5f,  7.0f};
        for (int t = 0; t < kTraces; ++t) {
            for (int i = 0; i < n; ++i) {
                traces[static_cast<std::size_t>(t * stride + i)] =
                    scales[t] * (std::sin(0.7f * static_cast<float>(i) + static_cast<float>(t)) + 0.2f);
            }
        }
        traces[static_cast<std::size_t>(5 * stride)] = std::nanf("");
        const IPP::HilbertSpec spec(n, ippAlgHintFast);
        std::vector<Ipp32f> envelopes(static_cast<std::size_t>(kTraces) * n);
        IPP::HilbertEnvelopes(traces.data(), stride, envelopes.data(), n, kTraces, spec);
        std::vector<Ipp32f> maxima(kTraces);
        IPP::HilbertEnvelopeMaxima(traces.data(), stride, maxima.data(), kTraces, spec);
        for (int t = 0; t < kTraces; ++t) {
            Ipp32f low = 0.0f;
            Ipp32f high = 0.0f;
            IPP::ippsMinMax_32f(envelopes.data() + static_cast<std::size_t>(t) * n, n, &low, &high);
            if (std::isnan(high)) {
                EXPECT_TRUE(std::isnan(maxima[t])) << "trace " << t;
            } else {
                EXPECT_EQ(maxima[t], high) << "trace " << t;
            }
        }
        EXPECT_EQ(maxima[4], 0.0f);
        EXPECT_TRUE(std::isnan(maxima[5]));
    }
}

TEST(Transforms, HilbertEnvelopesTestTheirInputRange) {
    std::vector<Ipp32f> traces(3 * 16, 1.0f);
    traces[2 * 16 + 5] = 1e36f;
    std::vector<Ipp32f> envelopes(traces.size());
    const IPP::HilbertSpec spec(16, ippAlgHintFast);
    ExpectIppException([&] { IPP::HilbertEnvelopes(traces.data(), 16, envelopes.data(), 16, 3, spec); }, -2,
                       "IPP::Exception::ippsHilbert_outOfRange32f");
}

TEST(Transforms, HilbertOfATraceInsideAVolumeMatchesSciPy) {
    // Traces of a volume start wherever the previous one ended, mostly off
    // FFTW's SIMD alignment.
    const int n = 1000;
    const std::vector<Ipp32f> input = Ref().Floats("hilbert_in_1000");
    std::vector<Ipp32f> volume(n + 3);
    std::copy(input.begin(), input.end(), volume.begin() + 3);
    std::vector<Ipp32fc> scratch(n + 1);
    const IPP::HilbertSpec spec(n, ippAlgHintFast);
    IPP::Array<Ipp32fc> analytic(scratch.data() + 1, n);
    analytic.Hilbert(IPP::Array<Ipp32f>(volume.data() + 3, n), spec);
    EXPECT_LT(RelativeError(Ref().Values("hilbert_out_1000"), Interleaved(analytic.GetData(), n)),
              kTransformTolerance);
}

TEST(Transforms, HilbertOfAConstantTraceHasAZeroImaginaryPart) {
    std::vector<Ipp32f> constant(50, -3.0f);
    const IPP::HilbertSpec spec(50, ippAlgHintAccurate);
    std::vector<Ipp32fc> out(50);
    IPP::ippsHilbert_32f32fc(constant.data(), out.data(), spec);
    for (const Ipp32fc& value : out) {
        EXPECT_NEAR(value.re, -3.0f, 1e-5f);
        EXPECT_NEAR(value.im, 0.0f, 1e-5f);
    }
}

TEST(Transforms, ArrayHilbertNeedsEqualLengths) {
    const IPP::HilbertSpec spec(8, ippAlgHintFast);
    IPP::Array<Ipp32f> trace(8);
    IPP::Array<Ipp32fc> shorter(7);
    ExpectIppException([&] { shorter.Hilbert(trace, spec); }, -2,
                       "IPP::Array::Hilbert - Dimensions are not equal");
    IPP::Array<Ipp32fc> analytic(8);
    trace.Set(2.0f);
    analytic.Hilbert(trace, spec);
    EXPECT_NEAR(analytic[3].re, 2.0f, 1e-6f);
}

struct RangeCase {
    const char* name;
    float value;
    bool refused;
};

// The limit is one thousandth of the largest float; NaN passes the ordered
// comparisons.
const RangeCase kRangeCases[] = {
    {"LargePositiveValue", 4e35f, true},
    {"LargeNegativeValue", -4e35f, true},
    {"InfiniteValue", INFINITY, true},
    {"ValueAtTheLimit", 3.4028234e35f, false},
    {"NaNValue", NAN, false},
};

TEST(Transforms, DftAndHilbertRefuseValuesOutsideTheRange) {
    const int n = 16;
    const IPP::DFTSpec dft(n, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
    const IPP::HilbertSpec hilbert(n, ippAlgHintFast);
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        std::vector<Ipp32fc> complex(n, Ipp32fc{1.0f, 0.0f});
        complex[5].im = c.value;
        std::vector<Ipp32f> real(n, 1.0f);
        real[n - 1] = c.value;
        std::vector<Ipp32fc> out(n);

        const auto expectRefusal = [&](auto transform, const std::string& text) {
            if (!c.refused) {
                EXPECT_NO_THROW(transform());
                return;
            }
            ExpectIppException(transform, -2, text);
        };
        expectRefusal([&] { IPP::ippsDFTFwd_CToC_32fc(complex.data(), out.data(), dft); },
                      "IPP::Exception::ippsDFTFwd_outOfRange32f");
        expectRefusal([&] { IPP::ippsDFTInv_CToC_32fc(complex.data(), out.data(), dft); },
                      "IPP::Exception::ippsDFTInv_outOfRange32f");
        expectRefusal([&] { IPP::ippsHilbert_32f32fc(real.data(), out.data(), hilbert); },
                      "IPP::Exception::ippsHilbert_outOfRange32f");
    }
}

struct SpecFailureCase {
    const char* name;
    void (*create)();
    int status;
    const char* text;
};

const SpecFailureCase kSpecFailures[] = {
    {"DftOfLengthZero", [] { IPP::DFTSpec(0, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast); }, ippStsSizeErr,
     "IPP::Exception::ippsDFTInitAlloc_C_32fc"},
    {"DftWithUnknownFlag", [] { IPP::DFTSpec(8, 3, ippAlgHintFast); }, ippStsFftFlagErr,
     "IPP::Exception::ippsDFTInitAlloc_C_32fc"},
    {"FftOfNegativeOrder", [] { IPP::FFTSpec(-1, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast); }, ippStsFftOrderErr,
     "IPP::Exception::ippsFFTInitAlloc_C_32fc"},
    {"TwoDimensionalFftTooLarge", [] { IPP::FFTSpec2D(20, 20, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast); },
     ippStsFftOrderErr, "IPP::Exception::ippiFFTInitAlloc_C_32fc"},
    {"TwoDimensionalDftWithoutRows", [] { IPP::DFTSpec2D(4, 0, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast); },
     ippStsSizeErr, "IPP::Exception::ippiDFTInitAlloc_C_32fc"},
    {"HilbertWithUnknownHint", [] { IPP::HilbertSpec(8, static_cast<IppHintAlgorithm>(7)); }, ippStsBadArgErr,
     "IPP::Exception::ippsHilbertInitAlloc_32f32fc"},
};

TEST(Transforms, InvalidTransformSetupsAreRefusedWithTheirInitialisationName) {
    for (const SpecFailureCase& c : kSpecFailures) {
        SCOPED_TRACE(c.name);
        ExpectIppException(c.create, c.status, c.text);
    }
}

TEST(Transforms, TwoDimensionalStepShorterThanARowIsRefused) {
    const IPP::FFTSpec2D spec(2, 2, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
    std::vector<Ipp32fc> data(16);
    ExpectIppException([&] { IPP::ippiFFTFwd_CToC_32fc_C1IR(data.data(), 3 * sizeof(Ipp32fc), spec); },
                       ippStsStepErr, "IPP::Exception::ippiFFTFwd_CToC_32fc_C1IR");
}

TEST(Transforms, GetOrderGivesTheSmallestCoveringPowerOfTwo) {
    const std::pair<int, int> cases[] = {
        {0, 0}, {1, 0}, {2, 1}, {3, 2}, {1024, 10}, {1025, 11}, {(1 << 30) + 1, 31}};
    for (const auto& [length, order] : cases) {
        EXPECT_EQ(IPP::GetOrder(length), order) << length;
    }
}

} // namespace
