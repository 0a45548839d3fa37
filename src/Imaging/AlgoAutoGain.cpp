#include "src/Imaging/AlgoAutoGain.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/FilterZeroPhase.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/Logger.h"
#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/SlidingWindows.h"
#include "src/Imaging/ThreadScratch.h"
#include "src/Imaging/ValidTraceRange.h"

#include "ipp/Array2D.h"
#include "ipp/Transforms.h"
#include "ipp/Wrappers.h"

#include <json/reader.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>
#include <vector>

namespace TPX {

const char* const AlgoAutoGain::defaultGainStdMono =
    "[[1,-14.0],[12,-12.0],[28,-12.0],[42,-9.5],[59,-5.0],[74,-1.0],[90,-1.0],[106,0.0],[120,0.0],[180,0.0]]";
const char* const AlgoAutoGain::defaultGainStdBi =
    "[[1,-12.0],[12,0.0],[18,-3.0],[28,-7.0],[42,-9.0],[59,-4.0],"
    "[74,1.0],[90,-2.0],[106,-2.0],[120,-2.0],[180,-2.0]]";
const char* const AlgoAutoGain::defaultGainDeepMono = "[[1,  -6.0], [10,  -6.0], [90,  0.0]]";
const char* const AlgoAutoGain::defaultGainDeepBi = "[[1,  -6.0], [10,  -6.0], [90, -3.0]]";

namespace {

// Reads a built-in curve the way a configured one is read.
void ReadDefaultCurve(GainProgression& curve, const char* text) {
    try {
        Json::Value root;
        Json::Reader reader;
        std::istringstream stream(std::string("{\"Gain\": ") + text + "}");
        if (reader.parse(stream, root))
            curve.Read(root["Gain"]);
    } catch (const Json::Exception& e) {
        LogJsonException("AlgoAutoGain::InternalAlgoParams::InternalAlgoParams: JSON Exception - ", e);
    }
}

// Tags of the thread's scratch arrays.
struct EnvelopesScratch;
struct BatchGainedScratch;
struct BatchEnvelopesScratch;

// A-scans equalised a few at a time, so that the gained traces and their
// envelopes stay in the cache between the transforms and the scaling: the
// envelopes' own batch.
constexpr int kEqualizedBatch = 8;

// The envelopes (magnitudes of the analytic signals) of the matrix's
// A-scans, one per row as the matrix holds them, in a view of the thread's
// scratch.
IPP::Array2D<Ipp32f> Envelopes(const IPP::Array2D<Ipp32f>& src) {
    const int length = src.GetSize(1);
    const IPP::HilbertSpec spec(length, ippAlgHintFast);
    IPP::Array2D<Ipp32f> envelopes(ThreadScratch<EnvelopesScratch>(src.GetLength()), length, src.GetSize(2));
    IPP::HilbertEnvelopes(src.GetData(), length, envelopes.GetData(), length, src.GetSize(2), spec);
    return envelopes;
}

// Each of the rows of length values at dst = the same row at src times
// factors, element by element; dst may be src.
void MultiplyRows(const float* src, int length, int rows, const float* factors, float* dst) {
    for (int row = 0; row < rows; ++row) {
        const long long offset = static_cast<long long>(length) * row;
        const float* x = src + offset;
        float* y = dst + offset;
#pragma omp simd
        for (int k = 0; k < length; ++k)
            y[k] = x[k] * factors[k];
    }
}

// The row of length values at dst = the row at src times factor; dst may be
// src.
void ScaleRow(const float* src, int length, float factor, float* dst) {
#pragma omp simd
    for (int k = 0; k < length; ++k)
        dst[k] = src[k] * factor;
}

[[noreturn]] void RefuseZeroMaxAmp() {
    throw Exception::CalcError(Exception::CalcError::valueSmallerEqualZero,
                               "TPX::Exception::valueSmallerEqualZeros");
}

} // namespace

AlgoAutoGain::InternalAlgoParams::InternalAlgoParams(const AlgoAutoGain* owner, const std::string& config)
    : AlgoJsonParamsBase(owner, config) {
    ReadDefaultCurve(GainStdMono, defaultGainStdMono);
    ReadDefaultCurve(GainStdBi, defaultGainStdBi);
    ReadDefaultCurve(GainDeepMono, defaultGainDeepMono);
    ReadDefaultCurve(GainDeepBi, defaultGainDeepBi);
    Parse();
}

void AlgoAutoGain::InternalAlgoParams::Parse() {
    ReadJsonConfig(GetConfig(), "AlgoAutoGain::InternalAlgoParams::Parse: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& section = JsonKey::Section(root, GetOwner()->GetLogPrefix());
                       const auto curve = [&](const char* key, GainProgression& target) {
                           if (const Json::Value* value = JsonKey::Member(section, key))
                               target.Read(*value);
                       };
                       curve("GainStdMono", GainStdMono);
                       curve("GainStdBi", GainStdBi);
                       curve("GainDeepMono", GainDeepMono);
                       curve("GainDeepBi", GainDeepBi);
                       JsonKey::Apply(JsonKey::Bool(section, "SmoothNormalization"), SmoothNormalization);
                       JsonKey::Apply(JsonKey::Bool(section, "SmoothNormEnvelope"), SmoothNormEnvelope);
                   });
}

AlgoAutoGain::AlgoAutoGain(const std::string& name) : Algo(name) {}

AlgoAutoGain::~AlgoAutoGain() = default;

void AlgoAutoGain::ParseParamsFromJsonConfig() {
    ReadJsonConfig(jsonConfig, "AlgoAutoGain::ParseParamsFromJsonConfig: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& section = JsonKey::Section(root, name_);
                       auto maxAmp = JsonKey::Real(section, "MaxAmpDeep");
                       JsonKey::Apply(maxAmp ? maxAmp : JsonKey::Real(section, "MaxAmp"), params_.MaxAmp);
                       if (const auto halfLen = JsonKey::Integral(section, "HalfLenTriangle"))
                           params_.HalfLenTriangle.Set(
                               static_cast<int>(std::min<unsigned>(*halfLen, INT_MAX)));
                       auto deep = JsonKey::Bool(section, "UseDeepGain");
                       JsonKey::Apply(deep ? deep : JsonKey::Bool(section, "UseProgressiveGain"),
                                      params_.UseProgressiveGain);
                   });
}

void AlgoAutoGain::Execute(const float* in, const ImageProps& inProps, float* out, const ImageProps&) const {
    const int samples = inProps.numSamples;
    const bool deep = params_.UseProgressiveGain.Get();
    const int halfLen = params_.HalfLenTriangle.Get();
    const float maxAmp = params_.MaxAmp.Get();
    RefreshInternalAlgoParams();
    const InternalAlgoParams& internal = *GetInternalAlgoParams();
    const int group = ChannelGroup(inProps.numBscans);
    if (deep && maxAmp == 0.0f)
        RefuseZeroMaxAmp();

    if (samples <= 0) {
        std::fill_n(out, inProps.NumValues(), 0.0f);
        return;
    }
    const long long perBscan = inProps.SamplesPerBscan();
    Exception::RethrowIppAsCalcError([&] {
        ParallelFor(inProps.numBscans, [&](int b) {
            // The traces outside the valid range are zero; each thread
            // clears those of its own B-scans.
            const ValidTraceRange valid = ValidTraceRange::Of(inProps, b);
            float* bscan = out + perBscan * b;
            if (valid.count <= 0) {
                std::fill_n(bscan, perBscan, 0.0f);
                return;
            }
            std::fill_n(bscan, static_cast<long long>(samples) * valid.first, 0.0f);
            std::fill(bscan + static_cast<long long>(samples) * (valid.first + valid.count), bscan + perBscan,
                      0.0f);
            const long long offset = perBscan * b + static_cast<long long>(samples) * valid.first;
            const bool bistatic = group != 0 && IsBistaticPosition(b % group);
            // The source is only read through the view.
            const Matrix src(const_cast<float*>(in + offset), samples, valid.count);
            Matrix dst(out + offset, samples, valid.count);
            if (deep) {
                AmplitudeCorrectionDeepVersion(src, dst, halfLen, maxAmp);
                ApplyGain(dst, bistatic ? internal.GainDeepBi : internal.GainDeepMono);
            } else {
                const GainProgression& gain = bistatic ? internal.GainStdBi : internal.GainStdMono;
                EqualizeGained(src, gain.Factors(samples).data(), dst, halfLen, internal.SmoothNormalization,
                               internal.SmoothNormEnvelope);
            }
        });
    });
}

void AlgoAutoGain::ApplyGain(Matrix& data, const GainProgression& gain) {
    const int length = data.GetSize(1);
    MultiplyRows(data.GetData(), length, data.GetSize(2), gain.Factors(length).data(), data.GetData());
}

void AlgoAutoGain::AscanEqualization(const Matrix& src, Matrix& dst, int halfLen, bool smoothNormalization,
                                     bool smoothNormEnvelope) {
    EqualizeGained(src, nullptr, dst, halfLen, smoothNormalization, smoothNormEnvelope);
}

void AlgoAutoGain::EqualizeGained(const Matrix& src, const float* gain, Matrix& dst, int halfLen,
                                  bool smoothNormalization, bool smoothNormEnvelope) {
    const int length = src.GetSize(1);
    const int rows = src.GetSize(2);
    const IPP::HilbertSpec spec(length, ippAlgHintFast);
    const long long batchValues = static_cast<long long>(kEqualizedBatch) * length;
    float* gained = ThreadScratch<BatchGainedScratch>(batchValues);
    float* envelopes = ThreadScratch<BatchEnvelopesScratch>(batchValues);
    // The gained rows first .. first + count - 1, the source's own when there
    // is no gain.
    const auto gainedRows = [&](int first, int count) {
        const float* x = src.GetData() + static_cast<long long>(length) * first;
        if (gain == nullptr)
            return x;
        MultiplyRows(x, length, count, gain, gained);
        return static_cast<const float*>(gained);
    };
    const auto scaleRows = [&](const float* x, int first, int count, const IPP::Array<Ipp32f>& factors) {
        for (int row = 0; row < count; ++row)
            ScaleRow(x + static_cast<long long>(length) * row, length, factors[first + row],
                     dst.GetData() + static_cast<long long>(length) * (first + row));
    };
    IPP::Array<Ipp32f> factors(rows);
    const bool smoothEnvelope = halfLen != 0 && smoothNormEnvelope;
    Ipp32f maxima[kEqualizedBatch];
    for (int first = 0; first < rows; first += kEqualizedBatch) {
        const int count = std::min(kEqualizedBatch, rows - first);
        const float* x = gainedRows(first, count);
        if (smoothEnvelope) {
            IPP::HilbertEnvelopes(x, length, envelopes, length, count, spec);
            for (int row = 0; row < count; ++row) {
                Ipp32f* envelope = envelopes + static_cast<long long>(length) * row;
                TriangleSmoothing(envelope, length, halfLen);
                Ipp32f low = 0.0f;
                IPP::ippsMinMax_32f(envelope, length, &low, &maxima[row]);
                maxima[row] = std::max(std::fabs(low), std::fabs(maxima[row]));
            }
        } else {
            // An envelope is never negative: its largest magnitude is its
            // largest value.
            IPP::HilbertEnvelopeMaxima(x, length, maxima, count, spec);
        }
        for (int row = 0; row < count; ++row) {
            const float largest = std::fabs(maxima[row]);
            factors[first + row] = largest == 0.0f ? 1.0f : 1.0f / largest;
        }
        // Smoothed factors are known only once every A-scan has its own.
        if (!smoothNormalization)
            scaleRows(x, first, count, factors);
    }
    if (!smoothNormalization)
        return;
    FilterZeroPhase(factors, ButterworthTaps(false, 0.05, 2), 2);
    for (int first = 0; first < rows; first += kEqualizedBatch) {
        const int count = std::min(kEqualizedBatch, rows - first);
        scaleRows(gainedRows(first, count), first, count, factors);
    }
}

void AlgoAutoGain::AmplitudeCorrectionDeepVersion(const Matrix& src, Matrix& dst, int halfLen, float maxAmp) {
    // Dividing by a zero maximum amplitude would fill the output with
    // infinities; the run is refused instead.
    if (maxAmp == 0.0f)
        RefuseZeroMaxAmp();
    const int length = src.GetSize(1);
    const Matrix envelopes = Envelopes(src);
    IPP::Array<Ipp32f> smooth(length);
    for (int row = 0; row < src.GetSize(2); ++row) {
        const long long offset = static_cast<long long>(length) * row;
        const Ipp32f* x = src.GetData() + offset;
        const Ipp32f* envelope = envelopes.GetData() + offset;
        IPP::ippsCopy_32f(envelope, smooth.GetData(), length);
        if (halfLen != 0) {
            TriangleSmoothing(smooth.GetData(), length, halfLen);
            IPP::ippsMaxEvery_32f_I(envelope, smooth.GetData(), length);
        }
        smooth.ThresholdGT(smooth.Max() / maxAmp);
        Ipp32f* y = dst.GetData() + offset;
        for (int k = 0; k < length; ++k)
            y[k] = smooth[k] == 0.0f ? 0.0f : x[k] / smooth[k] / maxAmp;
    }
}

void AlgoAutoGain::TriangleSmoothing(float* data, int length, int halfLen) {
    if (halfLen < 1 || length <= 0)
        throw Exception::CalcError(Exception::CalcError::valueSmallerEqualZero,
                                   "TPX::Exception::valueSmallerEqualZeros");
    if ((2147483646 - length) / 2 < halfLen)
        throw Exception::CalcError(Exception::CalcError::valueToBig, "TPX::Exception::valueToBig");
    // The triangle of half length h is a box of h values run twice: the sums
    // of every h consecutive values of the zero-padded trace, then the sums
    // of every h consecutive of those. The sums run in double and the weights
    // are not rounded to float first, so against a convolution with the
    // triangle's kernel a value may differ in its last bit.
    const int padding = halfLen;
    std::vector<float> padded(static_cast<std::size_t>(length) + 2 * padding, 0.0f);
    std::copy_n(data, length, padded.begin() + padding);
    BlockFolds<SumFold> folds;
    folds.Make(padded.data(), 1, static_cast<int>(padded.size()), halfLen);
    std::vector<double> boxes(static_cast<std::size_t>(length) + halfLen);
    for (int m = 0; m < static_cast<int>(boxes.size()); ++m)
        boxes[m] = folds.Of(m, m + halfLen - 1);
    folds.Make(boxes.data(), 1, static_cast<int>(boxes.size()), halfLen);
    const double scale = 1.0 / (static_cast<double>(halfLen) * halfLen);
    for (int n = 0; n < length; ++n)
        data[n] = static_cast<float>(folds.Of(n + 1, n + halfLen) * scale);
}

} // namespace TPX
