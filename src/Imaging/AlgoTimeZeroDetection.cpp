#include "src/Imaging/AlgoTimeZeroDetection.h"

#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/GlobalKeys.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/Logger.h"
#include "src/Imaging/ValidTraceRange.h"

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace TPX {
namespace {

// The pulse is searched in samples 2 .. 97: the first two hold the
// converter's settling, and the direct coupling always arrives within the
// first hundred samples.
constexpr int searchFirst = 2;
constexpr int searchLast = 97;

// -min(2^(bits-1), |NegADCThreshold|), at least one count below zero.
float PulseThreshold(int negADCThreshold, int adBits) {
    const long long limit =
        std::min(GlobalKeys::ADHalfRange(adBits), std::llabs(static_cast<long long>(negADCThreshold)));
    return -static_cast<float>(std::max(limit, 1LL));
}

// The centre of the trace's first negative lobe (the first two consecutive
// samples below the threshold up to the first sample back at or above it),
// weighted by the square root of the amplitude and rounded half up; 0 when
// the trace has no such lobe.
int PulseIndex(const float* trace, int numSamples, float threshold) {
    const int last = std::min(searchLast, numSamples - 1);
    int start = -1;
    for (int s = searchFirst; s < last; ++s) {
        if (trace[s] < threshold && trace[s + 1] < threshold) {
            start = s;
            break;
        }
    }
    if (start < 0)
        return 0;
    int end = std::min(searchLast + 1, numSamples);
    for (int j = start + 2; j <= last; ++j) {
        if (trace[j] >= threshold) {
            end = j;
            break;
        }
    }
    double weights = 0.0;
    double weightedIndices = 0.0;
    for (int j = start; j < end; ++j) {
        const float w = std::sqrt(std::fabs(trace[j]));
        weights += w;
        weightedIndices += static_cast<double>(j) * w;
    }
    if (weights <= 0.0)
        return 0;
    return static_cast<int>(std::floor(weightedIndices / weights + 0.5));
}

// The median of the valid traces' pulse indices (traces without a pulse count
// as 0; of an even count the truncated mean of the middle two), or the
// default when a third or more of the valid traces show no pulse.
int MeasuredTimeZero(const float* bscan, int numSamples, ValidTraceRange valid, float threshold,
                     int defaultIndex) {
    std::vector<int> indices(static_cast<std::size_t>(valid.count));
    for (int i = 0; i < valid.count; ++i)
        indices[static_cast<std::size_t>(i)] =
            PulseIndex(bscan + static_cast<std::size_t>(valid.first + i) * numSamples, numSamples, threshold);
    const auto missing = std::count(indices.begin(), indices.end(), 0);
    if (missing >= valid.count / 3)
        return defaultIndex;
    const auto middle = indices.begin() + valid.count / 2;
    std::nth_element(indices.begin(), middle, indices.end());
    if (valid.count % 2 == 1)
        return *middle;
    const int below = *std::max_element(indices.begin(), middle);
    return static_cast<int>((static_cast<long long>(below) + *middle) / 2);
}

// A shift moves sample s + shift to s; it never goes below 0 and always
// leaves at least one sample of the trace.
int ClampShift(long long shift, int numSamples) {
    return static_cast<int>(std::clamp(shift, 0LL, static_cast<long long>(std::max(numSamples - 1, 0))));
}

// The B-scan's traces moved up by shift samples into out; the bottom shift
// samples of every trace are zero. Each trace is one contiguous move, which
// also holds where out is the input itself.
void ShiftBscan(const float* bscan, int numSamples, int numTraces, int shift, float* out) {
    const int kept = numSamples - shift;
    for (int t = 0; t < numTraces; ++t) {
        const std::size_t trace = static_cast<std::size_t>(t) * numSamples;
        std::memmove(out + trace, bscan + trace + shift, static_cast<std::size_t>(kept) * sizeof(float));
        std::fill(out + trace + kept, out + trace + numSamples, 0.0f);
    }
}

// Keeps the first exception thrown inside the parallel region, which no
// exception may leave; the iterations after it are skipped.
class FirstFailure {
public:
    template <typename Body> void Run(Body&& body) noexcept {
        if (failed_.load(std::memory_order_relaxed))
            return;
        try {
            body();
        } catch (...) {
#pragma omp critical(TPX_TimeZeroDetectionFailure)
            if (!failure_)
                failure_ = std::current_exception();
            failed_ = true;
        }
    }

    void Rethrow() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;
    std::atomic<bool> failed_ = false;
};

} // namespace

AlgoTimeZeroDetection::InternalAlgoParams::InternalAlgoParams(const AlgoTimeZeroDetection* owner,
                                                              const std::string& config)
    : AlgoJsonParamsBase(owner, config) {
    Parse();
}

AlgoTimeZeroDetection::InternalAlgoParams::~InternalAlgoParams() = default;

void AlgoTimeZeroDetection::InternalAlgoParams::Parse() {
    ReadJsonConfig(GetConfig(), "AlgoTimeZeroDetection::InternalAlgoParams::Parse: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& global = JsonKey::Section(root, AlgoBase::jObjNameGlobal);
                       BistaticOptions bistatic;
                       GlobalKeys::ApplyBistaticOptions(global, bistatic);
                       JsonKey::Apply(GlobalKeys::ADBitResolution(global), ADBitResolution);

                       const Json::Value& section = JsonKey::Section(root, GetOwner()->GetLogPrefix());
                       const Json::Value& offsets = JsonKey::Section(section, "ChannelOffsets");
                       for (int position = 0; position < static_cast<int>(ChannelOffsets.size()); ++position)
                           JsonKey::Apply(JsonKey::Int(offsets, ChannelName(position, bistatic)),
                                          ChannelOffsets[static_cast<std::size_t>(position)]);
                       JsonKey::Apply(JsonKey::Int(offsets, "DefaultTimeZeroIndex"), DefaultTimeZeroIndex);
                       JsonKey::Apply(JsonKey::Bool(section, "DetailedLogging"), DetailedLogging);
                       JsonKey::Apply(JsonKey::Int(section, "NegADCThreshold"), NegADCThreshold);
                   });
}

AlgoTimeZeroDetection::AlgoTimeZeroDetection(const std::string& name) : Algo(name) {}

AlgoTimeZeroDetection::~AlgoTimeZeroDetection() = default;

void AlgoTimeZeroDetection::Execute(const float* in, const ImageProps& inProps, float* out,
                                    const ImageProps& outProps) const {
    newOutProps_ = outProps;
    RefreshInternalAlgoParams();
    const InternalAlgoParams& prm = *GetInternalAlgoParams();
    const float threshold = PulseThreshold(prm.NegADCThreshold, prm.ADBitResolution);
    const int group = ChannelGroup(inProps.numBscans);

    const int numSamples = std::max(inProps.numSamples, 0);
    const int numTraces = std::max(inProps.numTraces, 0);
    const int numBscans = std::max(inProps.numBscans, 0);
    const std::size_t bscanSize = static_cast<std::size_t>(inProps.SamplesPerBscan());
    std::vector<int> measured(static_cast<std::size_t>(numBscans), 0);
    std::vector<int> applied(static_cast<std::size_t>(numBscans), 0);
    FirstFailure failure;

    const auto shiftBscan = [&](int b, int shift) {
        ShiftBscan(in + bscanSize * b, numSamples, numTraces, shift, out + bscanSize * b);
    };
    const auto offsetShift = [&](int b) {
        return ClampShift(static_cast<long long>(measured[b]) + prm.ChannelOffsets[b % 5], numSamples);
    };

#pragma omp parallel
    {
#pragma omp for schedule(dynamic) nowait
        for (int b = 0; b < numBscans; ++b) {
            if (IsBistaticPosition(b % group))
                continue;
            failure.Run([&] {
                const ValidTraceRange valid = ValidTraceRange::Of(inProps, b);
                if (valid.count <= 0) {
                    std::fill_n(out + bscanSize * b, bscanSize, 0.0f);
                    return;
                }
                measured[b] = MeasuredTimeZero(in + bscanSize * b, numSamples, valid, threshold,
                                               prm.DefaultTimeZeroIndex);
                applied[b] = offsetShift(b);
                shiftBscan(b, applied[b]);
            });
        }
        // A bistatic B-scan takes the time zeros of its monostatic
        // neighbours: every one of them has to be measured first.
#pragma omp barrier
#pragma omp for schedule(dynamic) nowait
        for (int b = 0; b < numBscans; ++b) {
            if (!IsBistaticPosition(b % group))
                continue;
            failure.Run([&] {
                if (ValidTraceRange::Of(inProps, b).count <= 0) {
                    std::fill_n(out + bscanSize * b, bscanSize, 0.0f);
                    return;
                }
                // Group positions 1, 3 and 5 always have both neighbours.
                const long long previous = measured[b - 1];
                const long long next = measured[b + 1];
                measured[b] = previous > 0 && next > 0 ? static_cast<int>((previous + next) / 2) : 0;
                applied[b] = offsetShift(b);
                shiftBscan(b, applied[b]);
            });
        }
    }
    failure.Rethrow();

    const int largest = applied.empty() ? 0 : *std::max_element(applied.begin(), applied.end());
    if (largest > 0)
        newOutProps_.numSamples = outProps.numSamples - largest;

    if (params_.EnableLogging && prm.DetailedLogging) {
        std::string line = GetLogPrefix() + ": detected time zero indices (incl. offset): ";
        for (int b = 0; b < numBscans; ++b)
            line += "ch" + std::to_string(b + 1) + " -> " + std::to_string(applied[b]) + "; ";
        Logger::GetInstance().LogText((line + "\n").c_str());
    }
}

} // namespace TPX
