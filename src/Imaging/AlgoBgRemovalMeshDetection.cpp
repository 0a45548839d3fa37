// Reinforcement-mesh detection of the classifying background removal: a
// regular mesh looks alike in every trace and would otherwise be taken for
// background.

#include "src/Imaging/AlgoBgRemoval.h"
#include "src/Imaging/AlgoBgRemovalJob.h"
#include "src/Imaging/ChannelGroup.h"
#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/ThreadScratch.h"
#include "src/Imaging/ValidTraceRange.h"

#include "ipp/Transforms.h"
#include "ipp/Wrappers.h"

#include <algorithm>
#include <locale>
#include <sstream>

namespace TPX {
namespace {

using Matrix = IPP::Array2D<Ipp32f>;

// The detectors assume the device's trace spacing, whatever the process-wide
// setting says.
constexpr float kTraceSpacing = 0.005f;
// Traces left out at either end of a B-scan, where the scan starts and stops.
constexpr int kEdgeTraces = 6;

// Tags of the thread's scratch arrays; every one is overwritten before it
// is read.
struct DetectionRowsScratch;
struct TracesScratch;
struct CorrelationsScratch;
struct SpectraScratch;

// A matrix of width x height values in the thread's scratch of the tag.
template <typename Tag> Matrix ScratchMatrix(int width, int height) {
    return Matrix(ThreadScratch<Tag>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
                  width, height);
}

// The valid traces of a B-scan without its edges, as depth rows.
Matrix TracesForDetection(const float* bscan, int samples, const ValidTraceRange& valid) {
    const int width = valid.count - 2 * kEdgeTraces;
    const Matrix traces(const_cast<float*>(bscan) +
                            static_cast<std::int64_t>(valid.first + kEdgeTraces) * samples,
                        samples, width);
    Matrix rows = ScratchMatrix<DetectionRowsScratch>(width, samples);
    rows.Transpose(traces);
    return rows;
}

// Subtracts from every trace (column) its mean over depth.
void RemoveTraceMeans(Matrix& rows) {
    Matrix traces = ScratchMatrix<TracesScratch>(rows.GetSize(2), rows.GetSize(1));
    traces.Transpose(rows);
    for (int t = 0; t < traces.GetSize(2); ++t) {
        IPP::Array<Ipp32f> trace = traces.Row(t);
        trace.AddC(-trace.Mean());
    }
    rows.Transpose(traces);
}

std::string DefaultFormatted(float value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

} // namespace

void AlgoBgRemoval::MeshDetectionDetermineDepthRange(const Matrix& data, int& first, int& last) const {
    const int rows = data.GetSize(2);
    const int columns = data.GetSize(1);
    std::vector<float> cumulative(static_cast<std::size_t>(rows));
    float sum = 0.0f;
    for (int r = 0; r < rows; ++r) {
        IPP::Array<Ipp32f> squares(columns);
        IPP::ippsCopy_32f(data.GetData() + static_cast<std::int64_t>(columns) * r, squares.GetData(),
                          columns);
        IPP::ippsSqr_32f_I(squares.GetData(), columns);
        Ipp32f energy = 0.0f;
        IPP::ippsSum_32f(squares.GetData(), columns, &energy, ippAlgHintFast);
        sum += energy;
        cumulative[static_cast<std::size_t>(r)] = sum;
    }
    const float largest = rows > 0 ? *std::max_element(cumulative.begin(), cumulative.end()) : 0.0f;
    if (largest > 0.0f)
        for (float& value : cumulative)
            value /= largest;
    first = 0;
    last = -1;
    const auto half = std::find_if(cumulative.begin(), cumulative.end(), [](float c) { return c > 0.5f; });
    if (half != cumulative.end())
        last = std::min(rows - 1,
                        static_cast<int>(half - cumulative.begin()) + GetInternalAlgoParams()->MeshRange);
}

void AlgoBgRemoval::MeshDetectionXcorr(const Matrix& data, int first, int last, MeshInfo& info) const {
    const InternalAlgoParams& tuning = *GetInternalAlgoParams();
    const int rows = data.GetSize(2);
    const int columns = data.GetSize(1);
    first = std::max(std::min(first, rows - 1), 0);
    last = std::min(last, rows - 1);
    info = MeshInfo();
    if (columns == 0 || first > last)
        return;

    // Row autocorrelations over the traces and their sum over depth.
    const int used = last - first + 1;
    Matrix correlations = ScratchMatrix<CorrelationsScratch>(columns, used);
    std::vector<float> sum(static_cast<std::size_t>(columns), 0.0f);
    for (int i = 0; i < used; ++i) {
        float* row = correlations.GetData() + static_cast<std::int64_t>(columns) * i;
        IPP::ippsAutoCorr_32f(data.GetData() + static_cast<std::int64_t>(columns) * (first + i), columns, row,
                              columns, ippAutoCorrNone);
        for (int k = 0; k < columns; ++k)
            sum[static_cast<std::size_t>(k)] += row[k];
    }

    const int ignored = std::min(columns, tuning.MeshCorrIgnoreZoneLen);
    if (ignored >= columns)
        return;
    const auto peakAt = std::max_element(sum.begin() + std::max(ignored, 0), sum.end());
    const int period = static_cast<int>(peakAt - sum.begin());
    const float peak = *peakAt;
    const float spacing = static_cast<float>(period) * kTraceSpacing;
    if (period <= tuning.MeshCorrIgnoreZoneLen || spacing > tuning.SpacingCondMeshDetection)
        return;
    info.spacing = spacing;
    if (!(sum[static_cast<std::size_t>(period / 2)] < -tuning.MeshCorrNegCorrMinRelVal * peak))
        return;
    info.detected = true;
    // The row correlating most at the strongest lag; rows outside the
    // searched band count as 0.
    const int strongestLag = static_cast<int>(std::max_element(sum.begin(), sum.end()) - sum.begin());
    std::vector<float> atStrongestLag(static_cast<std::size_t>(rows), 0.0f);
    for (int i = 0; i < used; ++i)
        atStrongestLag[static_cast<std::size_t>(first + i)] = correlations(strongestLag, i);
    const int depth = static_cast<int>(std::max_element(atStrongestLag.begin(), atStrongestLag.end()) -
                                       atStrongestLag.begin());
    info.depth = static_cast<float>(depth);
}

void AlgoBgRemoval::MeshDetectionFourier(const Matrix& data, int first, int last, MeshInfo& info) const {
    const InternalAlgoParams& tuning = *GetInternalAlgoParams();
    const int rows = data.GetSize(2);
    const int columns = data.GetSize(1);
    first = std::max(std::min(first, rows - 1), 0);
    last = std::min(last, rows - 1);
    const int used = std::min(rows, last - first);
    info = MeshInfo();
    if (used <= 0 || columns == 0)
        return;

    // The mean magnitude spectrum of the used rows along the traces.
    const IPP::DFTSpec spec(columns, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
    IPP::Array<Ipp32fc> row(columns);
    IPP::Array<Ipp32f> magnitudes(columns);
    Matrix spectra = ScratchMatrix<SpectraScratch>(columns, used);
    std::vector<float> mean(static_cast<std::size_t>(columns), 0.0f);
    for (int i = 0; i < used; ++i) {
        const Ipp32f* values = data.GetData() + static_cast<std::int64_t>(columns) * (first + i);
        for (int k = 0; k < columns; ++k)
            row[k] = {values[k], 0.0f};
        IPP::ippsDFTFwd_CToC_32fc(row.GetData(), row.GetData(), spec);
        IPP::ippsMagnitude_32fc(row.GetData(), spectra.Row(i).GetData(), columns);
        for (int k = 0; k < columns; ++k)
            mean[static_cast<std::size_t>(k)] += spectra(k, i);
    }
    for (float& value : mean)
        value /= static_cast<float>(used);

    // Spatial periods from SpacingCondMeshDetection down to 0.045 m.
    const double lowest = std::floor(1.0 / tuning.SpacingCondMeshDetection / 200.0 * columns);
    const int high = static_cast<int>(std::floor(columns * 0.11111111640930176));
    if (!(lowest >= 0.0) || lowest > high)
        return;
    const int low = static_cast<int>(lowest);
    const auto peakAt = std::max_element(mean.begin() + low, mean.begin() + high + 1);
    const int bin = static_cast<int>(peakAt - mean.begin());
    const float peak = *peakAt;
    Ipp32f average = 0.0f;
    IPP::ippsMean_32f(mean.data(), columns, &average, ippAlgHintFast);
    if (bin == 0 || !(average > 0.0f) || !(peak / average > tuning.MeshFftPeakThresholdFactor))
        return;
    info.detected = true;
    info.spacing = static_cast<float>(static_cast<double>(columns) * kTraceSpacing / bin);
    int depth = 0;
    for (int i = 1; i < used; ++i)
        if (spectra(bin, i) > spectra(bin, depth))
            depth = i;
    info.depth = static_cast<float>(first + depth);
}

int AlgoBgRemoval::MeshGateWidth(int gatePer50mm, float meshSpacing) {
    return static_cast<int>(gatePer50mm * static_cast<double>(meshSpacing) / 0.05);
}

AlgoBgRemoval::MeshResult AlgoBgRemoval::DetectMesh(const float* in, const ImageProps& inProps,
                                                    int groupSize) const {
    const InternalAlgoParams& tuning = *GetInternalAlgoParams();
    const int bscans = inProps.numBscans;
    const int samples = inProps.numSamples;
    std::vector<MeshInfo> correlation(static_cast<std::size_t>(bscans));
    std::vector<MeshInfo> fourier(static_cast<std::size_t>(bscans));
    bool flag = bscans > 0;
    // A volume without a single examined B-scan shows no mesh.
    bool examined = false;
    ParallelFor(bscans, [&](int b) {
        const ValidTraceRange valid = ValidTraceRange::Of(inProps, b);
        if (IsBistaticPosition(b % groupSize) || valid.count <= 2 * kEdgeTraces)
            return;
        Matrix data = TracesForDetection(in + inProps.SamplesPerBscan() * b, samples, valid);
        ApplyBasicBgRemoval(data, data, true);
        RemoveTraceMeans(data);
        int first = 0;
        int last = -1;
        MeshDetectionDetermineDepthRange(data, first, last);
        bool accepted = false;
        if (first < last) {
            MeshDetectionXcorr(data, first, last, correlation[static_cast<std::size_t>(b)]);
            MeshInfo& found = fourier[static_cast<std::size_t>(b)];
            MeshDetectionFourier(data, first, last, found);
            accepted = found.detected && tuning.SpacingCondMeshAcceptMin <= found.spacing &&
                       found.spacing <= tuning.SpacingCondMeshAcceptMax;
        }
#pragma omp critical(TPX_BgRemovalMeshFlag)
        {
            flag = flag && accepted;
            examined = true;
        }
    });

    MeshResult result;
    result.gateWidth = tuning.ClsGateWidthNoMesh;
    result.flag = flag && examined;
    if (!result.flag)
        return result;
    int count = 0;
    float spacingSum = 0.0f;
    float depthSum = 0.0f;
    for (int b = 0; b < bscans; ++b) {
        for (const MeshInfo* info :
             {&correlation[static_cast<std::size_t>(b)], &fourier[static_cast<std::size_t>(b)]}) {
            if (info->detected) {
                ++count;
                spacingSum += info->spacing;
                depthSum += info->depth;
            }
        }
    }
    if (count > 0) {
        result.volume = {true, spacingSum / static_cast<float>(count), depthSum / static_cast<float>(count)};
        result.gateWidth = MeshGateWidth(tuning.ClsGateWidthMesh50mm, result.volume.spacing);
    }
    if (params_.EnableLogging)
        Log("mesh detected (spacing " + DefaultFormatted(fourier[0].spacing) + "m; depth " +
            DefaultFormatted(fourier[0].depth + 1.0f) + "*dt)");
    return result;
}

} // namespace TPX
