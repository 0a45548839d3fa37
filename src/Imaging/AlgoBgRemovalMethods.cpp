// The per-B-scan work of the background removal: the removal methods, the
// trace classification and its energy window.

#include "src/Imaging/AlgoBgRemoval.h"
#include "src/Imaging/AlgoBgRemovalJob.h"
#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/FilterZeroPhase.h"
#include "src/Imaging/ThreadScratch.h"
#include "src/Imaging/ValidTraceRange.h"

#include "ipp/Wrappers.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>

namespace TPX {
namespace {

using Matrix = IPP::Array2D<Ipp32f>;

// The middle value of the values, which it reorders, in the order before
// gives, or the mean of the two middle ones for an even count. A selection
// finds the same middle values as a sort in a fraction of its time.
template <typename Before> Ipp32f MiddleOf(Ipp32f* values, int count, Before before) {
    Ipp32f* middle = values + count / 2;
    std::nth_element(values, middle, values + count, before);
    if (count % 2 == 1)
        return *middle;
    return (*std::max_element(values, middle, before) + *middle) / 2.0f;
}

// Ranges this short are sorted outright.
constexpr int kSortedRange = 16;

void InsertionSort(Ipp32f* values, int count) {
    for (int i = 1; i < count; ++i) {
        const Ipp32f value = values[i];
        int j = i;
        for (; j > 0 && value < values[j - 1]; --j)
            values[j] = values[j - 1];
        values[j] = value;
    }
}

// Moves the values of [low, high) that are below pivot (with below, or else
// not above it) to the front of the range, without a branch on the values:
// a partition's comparisons of radar samples are unpredictable, and each
// mispredicted branch costs more than the swap done regardless. Returns
// where the rest begins.
template <bool kBelow> int Partition(Ipp32f* values, int low, int high, Ipp32f pivot) {
    int store = low;
    for (int i = low; i < high; ++i) {
        const Ipp32f value = values[i];
        values[i] = values[store];
        values[store] = value;
        store += (kBelow ? value < pivot : value <= pivot) ? 1 : 0;
    }
    return store;
}

// values[k] as an ascending sort of the values (none of them NaN) puts it,
// the values reordered so that none before k is greater and none after it
// smaller: the quickselect with the median of three as pivot. The values
// equal to a pivot are gathered after it when they crowd a range, and a
// range that still does not shrink goes to the library's selection.
Ipp32f SelectAscending(Ipp32f* values, int count, int k) {
    int low = 0;
    int high = count - 1;
    for (int rounds = 2 * std::bit_width(static_cast<unsigned>(count)) + 4; high - low >= kSortedRange;
         --rounds) {
        if (rounds == 0) {
            std::nth_element(values + low, values + k, values + high + 1);
            return values[k];
        }
        const int mid = low + (high - low) / 2;
        if (values[mid] < values[low])
            std::swap(values[mid], values[low]);
        if (values[high] < values[low])
            std::swap(values[high], values[low]);
        if (values[high] < values[mid])
            std::swap(values[high], values[mid]);
        std::swap(values[mid], values[high]);
        const Ipp32f pivot = values[high];
        const int at = Partition<true>(values, low, high, pivot);
        values[high] = values[at];
        values[at] = pivot;
        if (k == at)
            return pivot;
        if (k < at) {
            high = at - 1;
            continue;
        }
        const bool crowded = at - low < (high - low) / 8;
        low = at + 1;
        if (crowded) {
            const int equalEnd = Partition<false>(values, low, high + 1, pivot);
            if (k < equalEnd)
                return pivot;
            low = equalEnd;
        }
    }
    InsertionSort(values + low, high - low + 1);
    return values[k];
}

// The median of the values, which it reorders, as an ascending sort gives
// it: NaN after every number. A row without NaN, the usual one, is selected
// the plain way, which takes a fraction of the time.
Ipp32f MedianInPlace(Ipp32f* values, int count) {
    bool nan = false;
#pragma omp simd reduction(| : nan)
    for (int i = 0; i < count; ++i)
        nan |= values[i] != values[i];
    if (nan)
        return MiddleOf(values, count,
                        [](Ipp32f a, Ipp32f b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    const int half = count / 2;
    const Ipp32f middle = SelectAscending(values, count, half);
    if (count % 2 == 1)
        return middle;
    Ipp32f below = values[0];
#pragma omp simd reduction(max : below)
    for (int i = 1; i < half; ++i)
        below = std::max(below, values[i]);
    return (below + middle) / 2.0f;
}

// The median of a copy of the values.
struct MedianScratch;
Ipp32f Median(const Ipp32f* values, int count) {
    Ipp32f* copy = ThreadScratch<MedianScratch>(static_cast<std::size_t>(count));
    std::copy_n(values, count, copy);
    return MedianInPlace(copy, count);
}

// The background of each depth row of rows, which it reorders: the median
// over the traces (useMedian and more than one trace) or else the mean.
struct BackgroundScratch;
const Ipp32f* RowBackgrounds(Matrix& rows, bool useMedian) {
    const int columns = rows.GetSize(1);
    Ipp32f* background = ThreadScratch<BackgroundScratch>(static_cast<std::size_t>(rows.GetSize(2)));
    for (int r = 0; r < rows.GetSize(2); ++r) {
        Ipp32f* row = rows.Row(r).GetData();
        if (useMedian && columns > 1)
            background[r] = MedianInPlace(row, columns);
        else
            IPP::ippsMean_32f(row, columns, &background[r], ippAlgHintFast);
    }
    return background;
}

// Score of a prefix of m squared means: large for a prefix that holds much
// energy over few samples.
float PrefixScore(float sum, int m, float sigmaSquared) {
    const float root = std::sqrt(static_cast<float>(m));
    return sum / root / sigmaSquared - root;
}

// The first k in [0, count) whose prefix q[0 .. k] scores best; 0 when the
// range is empty.
int BestPrefixEnd(const float* q, int count, float sigmaSquared) {
    float sum = 0.0f;
    float best = -FLT_MAX;
    int end = 0;
    for (int k = 0; k < count; ++k) {
        sum += q[k];
        const float score = PrefixScore(sum, k + 1, sigmaSquared);
        if (score > best) {
            best = score;
            end = k;
        }
    }
    return end;
}

// The traces of a B-scan as S rows by n columns, in the thread's scratch,
// and back.
struct DepthRowsScratch;
struct ClassifyCopyScratch;
struct SignalScratch;
struct WindowScratch;
Matrix DepthRows(const float* traces, int samples, int count) {
    const Matrix view(const_cast<float*>(traces), samples, count);
    Matrix rows(ThreadScratch<DepthRowsScratch>(static_cast<std::size_t>(count) * samples), count, samples);
    rows.Transpose(view);
    return rows;
}

void StoreTraces(const Matrix& rows, float* traces) {
    Matrix view(traces, rows.GetSize(2), rows.GetSize(1));
    view.Transpose(rows);
}

// Columns of data, in the given order, as a matrix of their own.
Matrix Columns(const Matrix& data, const std::vector<int>& columns) {
    const int rows = data.GetSize(2);
    Matrix picked(static_cast<int>(columns.size()), rows);
    for (int r = 0; r < rows; ++r)
        for (std::size_t i = 0; i < columns.size(); ++i)
            picked(static_cast<int>(i), r) = data(columns[i], r);
    return picked;
}

} // namespace

void AlgoBgRemoval::ApplyBasicBgRemoval(Matrix& dst, const Matrix& src, bool useMedian) {
    const int columns = src.GetSize(1);
    for (int r = 0; r < dst.GetSize(2); ++r) {
        if (r >= src.GetSize(2))
            throw IPP::Exception(ippStsErr, "Index exceeds IPP::Array2D bounds");
        const Ipp32f* row = src.GetData() + static_cast<std::int64_t>(columns) * r;
        Ipp32f background = 0.0f;
        if (useMedian && columns > 1)
            background = Median(row, columns);
        else
            IPP::ippsMean_32f(row, columns, &background, ippAlgHintFast);
        IPP::ippsAddC_32f_I(dst.Row(r).GetData(), -background, dst.GetSize(1));
    }
}

void AlgoBgRemoval::ApplyHighPassBgRemoval(Matrix& data) {
    const std::vector<Ipp64f> taps = ButterworthTaps(true, 0.005, 1);
    for (int r = 0; r < data.GetSize(2); ++r) {
        IPP::Array<Ipp32f> row = data.Row(r);
        FilterZeroPhase(row, taps, 1);
    }
}

void AlgoBgRemoval::ApplySurfaceBgRemoval(Matrix& data, const IPP::Array<Ipp32f>& mask) {
    const int rows = std::min(data.GetSize(2), mask.GetLength());
    for (int r = 0; r < rows; ++r) {
        IPP::Array<Ipp32f> row = data.Row(r);
        row.AddC(-mask[r] * row.Mean());
    }
}

void AlgoBgRemoval::GetEnergyWindow(const Matrix& data, Matrix& window, int lag, int kmax, float sigma) {
    const int rows = data.GetSize(2);
    const int columns = data.GetSize(1);
    if (rows == 0 || columns == 0)
        return;
    IPP::Array<Ipp32f>(window.GetData(), window.GetLength()).Zero();
    kmax = std::min(kmax, rows - 1);
    lag = std::max(lag, 0);
    const float sigmaSquared = sigma * sigma;
    std::vector<float> q(static_cast<std::size_t>(rows));
    for (int j = 0; j < columns; ++j) {
        const int start = std::max(0, j - lag);
        for (int r = 0; r < rows; ++r) {
            Ipp32f mean = 0.0f;
            IPP::ippsMean_32f(data.GetData() + static_cast<std::int64_t>(columns) * r + start, j - start + 1,
                              &mean, ippAlgHintFast);
            q[static_cast<std::size_t>(r)] = mean * mean;
        }
        const int end = BestPrefixEnd(q.data(), kmax, sigmaSquared);
        std::reverse(q.begin(), q.begin() + end + 1);
        const int begin = std::max(end - BestPrefixEnd(q.data(), end + 1, sigmaSquared), 1);
        for (int r = begin; r <= end; ++r)
            window(j, r) = 1.0f;
    }
}

void AlgoBgRemoval::BgRemovalPaneWorker(int bscan, const PaneJob& job) const {
    const int samples = job.inProps.numSamples;
    const ValidTraceRange valid = ValidTraceRange::Of(job.inProps, bscan);
    const int leading = std::max(0, valid.first - job.firstTrace);
    const int end = std::max(0, valid.first + valid.count - job.firstTrace);
    const int count = std::max(0, std::min(job.width, end) - leading);
    const std::int64_t paneOffset = static_cast<std::int64_t>(bscan) * job.width * samples;
    float* out = job.out + paneOffset;
    if (count == 0) {
        // The valid range lies outside this pane.
        std::fill_n(out, static_cast<std::int64_t>(job.width) * samples, 0.0f);
        return;
    }
    std::fill_n(out, static_cast<std::int64_t>(leading) * samples, 0.0f);
    std::fill(out + static_cast<std::int64_t>(leading + count) * samples,
              out + static_cast<std::int64_t>(job.width) * samples, 0.0f);

    const std::int64_t firstValue = static_cast<std::int64_t>(leading) * samples;
    const float* in = job.in + paneOffset + firstValue;
    Matrix data = DepthRows(in, samples, count);
    switch (job.method) {
    case AlgoParamBgRemoval::classify:
        Classify(data, bscan, job);
        break;
    case AlgoParamBgRemoval::highpass:
        ApplyHighPassBgRemoval(data);
        break;
    case AlgoParamBgRemoval::surface:
        ApplySurfaceBgRemoval(data, IsBistaticPosition(bscan % job.groupSize) ? job.biMask : job.monoMask);
        break;
    default: {
        // The depth rows are needed only for their backgrounds, which are
        // subtracted from the traces as they lie, sparing the way back.
        const Ipp32f* background = RowBackgrounds(data, job.method == AlgoParamBgRemoval::median);
        for (int t = 0; t < count; ++t) {
            const std::int64_t trace = static_cast<std::int64_t>(t) * samples;
#pragma omp simd
            for (int s = 0; s < samples; ++s)
                out[firstValue + trace + s] = in[trace + s] - background[s];
        }
        return;
    }
    }
    StoreTraces(data, out + firstValue);
}

void AlgoBgRemoval::Classify(Matrix& data, int bscan, const PaneJob& job) const {
    const InternalAlgoParams& tuning = job.tuning;
    const int samples = data.GetSize(2);
    const int count = data.GetSize(1);

    // The energy of each trace inside its window below time zero.
    Matrix copy(ThreadScratch<ClassifyCopyScratch>(static_cast<std::size_t>(data.GetLength())), count,
                samples);
    IPP::ippsCopy_32f(data.GetData(), copy.GetData(), data.GetLength());
    if (!job.meshFlag)
        ApplyBasicBgRemoval(copy, copy, false);
    const Ipp32f* belowTimeZero = copy.Row(job.timeZero).GetData();
    const int rows = samples - job.timeZero;
    const std::size_t belowSize =
        static_cast<std::size_t>(count) * static_cast<std::size_t>(std::max(rows, 0));
    IPP::Array<Ipp32f> signal(ThreadScratch<SignalScratch>(belowSize), count * rows);
    IPP::ippsCopy_32f(belowTimeZero, signal.GetData(), signal.GetLength());
    // Zero outside the energy window.
    Matrix window(ThreadScratch<WindowScratch>(belowSize), count, rows);
    std::fill_n(window.GetData(), belowSize, 0.0f);
    if (job.meshFlag) {
        const int depth = static_cast<int>(job.volumeMesh.depth);
        for (int r = std::max(0, depth - tuning.MeshRange); r < std::min(rows, depth + tuning.MeshRange); ++r)
            window.Row(r).Set(1.0f);
    } else {
        GetEnergyWindow(Matrix(signal.GetData(), count, rows), window, tuning.ClsLag, tuning.ClsKmax,
                        tuning.ClsSigma);
    }
    signal.MultiplyElements(IPP::Array<Ipp32f>(window.GetData(), window.GetLength()));
    IPP::ippsSqr_32f_I(signal.GetData(), signal.GetLength());
    IPP::Array<Ipp32f> energy(count);
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < count; ++j)
            energy[j] += signal[r * count + j];
    FilterZeroPhase(energy, job.lowpass, job.filterOrder);
    energy.AddC(-energy.Min());

    // Traces at or above the threshold carry signal; the reference is the
    // median of the central traces, away from the pane's edges.
    const int central = std::max(count - 14, 1);
    const float threshold =
        Median(energy.GetData() + (count - central) / 2, central) * tuning.ClsThresholdLevel;
    std::vector<int> background;
    std::vector<int> connected;
    int longestRun = 0;
    int runStart = 0;
    for (int j = 0; j <= count; ++j) {
        if (j < count && energy[j] < threshold) {
            background.push_back(j);
            continue;
        }
        const int length = j - runStart;
        longestRun = std::max(longestRun, length);
        if (tuning.ClsUseConnectedBgOnly && length > job.gateWidth)
            for (int t = runStart; t < j; ++t)
                connected.push_back(t);
        runStart = j + 1;
    }

    const bool condWidth = longestRun > job.gateWidth;
    const bool condHeight =
        static_cast<float>(background.size()) / static_cast<float>(count) > tuning.ClsAcceptance;
    const int bscanNumber = bscan + 1;
    if (params_.EnableLogging && tuning.DetailedLogging)
        Log("classification info (B-scan " + std::to_string(bscanNumber) +
            "): condWidth=" + std::to_string(condWidth) + "; condHeight=" + std::to_string(condHeight) +
            "; maxIntervalLength=" + std::to_string(longestRun) +
            "; #A-scans classified as BG=" + std::to_string(background.size()));
    if (condWidth && condHeight) {
        const Matrix reference = Columns(data, connected.empty() ? background : connected);
        ApplyBasicBgRemoval(data, reference, true);
        if (params_.EnableLogging)
            Log("classification applied (B-scan " + std::to_string(bscanNumber) + "/" +
                std::to_string(job.inProps.numBscans) + ")");
    } else {
        ApplyBasicBgRemoval(data, data, false);
    }
}

} // namespace TPX
