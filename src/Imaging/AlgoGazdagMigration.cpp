#include "src/Imaging/AlgoGazdagMigration.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/MigrationRules.h"
#include "src/Imaging/ParallelFor.h"
#include "src/Imaging/ThreadScratch.h"

#include "ipp/Transforms.h"
#include "ipp/Window.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TPX {

namespace {

constexpr float kTwoPi = 6.2831855f;
// The faster near-surface layer: metres of depth, and its velocity at the
// top and below it relative to the material's.
constexpr float kRampDepth = 0.08f;
constexpr float kRampTop = 1.2f;
constexpr float kRampBottom = 0.95f;
// Longest flank of the trace taper, in traces.
constexpr int kMaxTaperLength = 20;

// Angular frequency (or wavenumber) of bin i of n bins spaced by spacing,
// the upper half of the bins being the negative ones.
float AngularBin(int i, int n, float spacing) {
    return static_cast<float>(i <= n / 2 ? i : i - n) * kTwoPi / (static_cast<float>(n) * spacing);
}

// exp(i * dt * sqrt(w^2 - v^2 kx^2)) with the sign of w, the phase of one
// downward time step; false when the wave is evanescent.
bool PhaseStep(float w, float v, float kx, float dt, Ipp32fc& phase) {
    const float h = w * w - v * v * kx * kx;
    if (!(h > 0.0f))
        return false;
    const float a = dt * std::sqrt(h);
    phase = {std::cos(a), w >= 0.0f ? std::sin(a) : -std::sin(a)};
    return true;
}

// Columns continued together, their real and imaginary parts apart in two
// vectors each, so that a step's products stay in registers. Vectors in
// memory need no more than a float's alignment.
using Vector = float __attribute__((vector_size(32), aligned(alignof(float))));
constexpr int kVectorLanes = 8;
constexpr int kLanes = 2 * kVectorLanes;
struct Lanes {
    Vector re[2];
    Vector im[2];
};

// Continues a spectrum of rows x columns values down outRows time steps:
// image row l is, column by column, the sum over the frequency rows (in
// order) of each value times its phase raised to l + 1. A zero phase marks a
// pair that never contributes (an evanescent wave): it is skipped outright.
// The phase of a pair is the same at every step, so each step is one complex
// product per pair.
__attribute__((target_clones("avx2", "default"))) void ContinueDownwards(const Ipp32fc* spectrum,
                                                                         const Ipp32fc* phase, int rows,
                                                                         int columns, int outRows,
                                                                         Ipp32fc* image) {
    thread_local std::vector<Lanes> sums;
    sums.resize(static_cast<std::size_t>(outRows));
    for (int first = 0; first < columns; first += kLanes) {
        const int width = std::min(kLanes, columns - first);
        std::fill(sums.begin(), sums.end(), Lanes{});
        for (int r = 0; r < rows; ++r) {
            const long long row = static_cast<long long>(r) * columns + first;
            // Unused lanes stay zero, and zero times zero adds nothing.
            Lanes e{};
            Lanes p{};
            bool contributes = false;
            for (int j = 0; j < width; ++j) {
                const Ipp32fc factor = phase[row + j];
                if (factor.re == 0.0f && factor.im == 0.0f)
                    continue;
                contributes = true;
                const int v = j / kVectorLanes;
                const int lane = j % kVectorLanes;
                p.re[v][lane] = factor.re;
                p.im[v][lane] = factor.im;
                e.re[v][lane] = spectrum[row + j].re;
                e.im[v][lane] = spectrum[row + j].im;
            }
            if (!contributes)
                continue;
            Vector re0 = e.re[0], im0 = e.im[0], re1 = e.re[1], im1 = e.im[1];
            const Vector pr0 = p.re[0], pi0 = p.im[0], pr1 = p.re[1], pi1 = p.im[1];
            for (Lanes& sum : sums) {
                const Vector nextRe0 = re0 * pr0 - im0 * pi0;
                const Vector nextIm0 = re0 * pi0 + im0 * pr0;
                const Vector nextRe1 = re1 * pr1 - im1 * pi1;
                const Vector nextIm1 = re1 * pi1 + im1 * pr1;
                re0 = nextRe0;
                im0 = nextIm0;
                re1 = nextRe1;
                im1 = nextIm1;
                sum.re[0] += re0;
                sum.im[0] += im0;
                sum.re[1] += re1;
                sum.im[1] += im1;
            }
        }
        for (int l = 0; l < outRows; ++l) {
            const Lanes& sum = sums[static_cast<std::size_t>(l)];
            for (int j = 0; j < width; ++j)
                image[static_cast<long long>(l) * columns + first + j] = {
                    sum.re[j / kVectorLanes][j % kVectorLanes], sum.im[j / kVectorLanes][j % kVectorLanes]};
        }
    }
}

// Tags of the thread's scratch arrays, each one B-scan's time rows: the
// traces, their spectrum and the continued image.
struct RowsScratch;
struct SpectrumScratch;
struct ImageScratch;

// A view of the thread's scratch array of the given tag, as the last use left it.
template <typename Tag> IPP::Array2D<Ipp32fc> ScratchRows(int width, int height) {
    return {ThreadScratch<Tag, Ipp32fc>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
            width, height};
}

// Copies the traces first .. first + count - 1 of a B-scan from timeZero on
// into the columns of a spectrum array of one row per time step.
void LoadRows(const float* bscan, int numSamples, int timeZero, int first, int count,
              IPP::Array2D<Ipp32fc>& rows) {
    const int width = rows.GetSize(1);
    const int height = std::min(rows.GetSize(2), numSamples - timeZero);
    for (int c = 0; c < count; ++c) {
        const float* trace = bscan + static_cast<long long>(first + c) * numSamples + timeZero;
        for (int i = 0; i < height; ++i)
            rows.GetData()[static_cast<long long>(i) * width + c] = {trace[i], 0.0f};
    }
}

// The real parts of the first outSamples rows back into the traces.
void StoreRows(const IPP::Array2D<Ipp32fc>& rows, int outSamples, int first, int count, float* bscan) {
    const int width = rows.GetSize(1);
    for (int c = 0; c < count; ++c) {
        float* trace = bscan + static_cast<long long>(first + c) * outSamples;
        for (int i = 0; i < outSamples; ++i)
            trace[i] = rows.GetData()[static_cast<long long>(i) * width + c].re;
    }
}

} // namespace

AlgoGazdagMigration::AlgoGazdagMigration(const std::string& name) : Algo(name) {}

AlgoGazdagMigration::~AlgoGazdagMigration() = default;

ImageProps AlgoGazdagMigration::GetAdjustedImageDimensions(const ImageProps& inProps) const {
    return MigrationRules::OutputProps(inProps, params_.TimeZero.Get());
}

void AlgoGazdagMigration::ParseParamsFromJsonConfig() {
    ReadJsonConfig(jsonConfig, "AlgoGazdagMigration::ParseParamsFromJsonConfig: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& section = JsonKey::Section(root, name_);
                       JsonKey::Apply(JsonKey::Bool(section, "UseFFT"), params_.UseFFT);
                       JsonKey::Apply(JsonKey::Bool(section, "UseTaper"), params_.UseTaper);
                   });
}

void AlgoGazdagMigration::BuildRmsVelocityVector(IPP::Array<float>& velocities, float dt, float depth,
                                                 float vTop, float vBottom) const {
    const int n = velocities.GetLength();
    const float mean = (vTop + vBottom) / 2.0f;
    if (!(mean > 0.0f) || !(dt > 0.0f)) {
        velocities.Zero();
        return;
    }
    // Samples of two-way time down to the depth at the mean velocity.
    const float ramp = std::trunc(2.0f * depth / (dt * mean));
    const int rampSamples = ramp < static_cast<float>(n) ? static_cast<int>(std::max(ramp, 0.0f)) : n;
    // A ramp of one sample has no slope: it is the top velocity.
    const float slope = ramp > 1.0f ? (vBottom - vTop) / (ramp - 1.0f) : 0.0f;
    IPP::Array<float> interval(n);
    interval.Set(vBottom);
    for (int i = 0; i < rampSamples; ++i)
        interval[i] = vTop + static_cast<float>(i) * slope;
    velocities.RootMeanSquare(interval, dt);
}

void AlgoGazdagMigration::BuildCfactorTable(IPP::Array2D<Ipp32fc>& table, IPP::Array<float>& velocities,
                                            int rows, int columns, float permittivity, float dx2,
                                            float dt) const {
    using Exception::CalcError;
    if (!(permittivity > 0.0f))
        throw CalcError(CalcError::permittivitySmallerEqualZero,
                        "TPX::Exception::permittivitySmallerEqualZero");
    Exception::RethrowIppAsCalcError([&] {
        std::vector<float> kx(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            kx[static_cast<std::size_t>(c)] = AngularBin(c, columns, dx2);
        for (int r = 0; r < rows; ++r) {
            // The velocity is looked up by frequency row, not by depth.
            const float v = velocities[r];
            const float w = AngularBin(r, rows, dt);
            for (int c = 0; c < columns; ++c) {
                Ipp32fc phase{0.0f, 0.0f};
                PhaseStep(w, v, kx[static_cast<std::size_t>(c)], dt, phase);
                table(c, r) = phase;
            }
        }
    });
}

void AlgoGazdagMigration::Execute(const float* in, const ImageProps& inProps, float* out,
                                  const ImageProps& outProps) const {
    MigrationRules::Check(params_, inProps);
    if (params_.UseFFT.Get()) {
        ExecuteFFT(in, inProps, out, outProps);
        return;
    }
    const int timeZero = params_.TimeZero.Get();
    const int rows = inProps.numSamples - timeZero;
    const int traces = inProps.numTraces;
    const AlgoGlobalSettings& settings = GetGlobalSettings();
    const float v = MigrationRules::Velocity(params_.Permittivity.Get());
    Exception::RethrowIppAsCalcError([&] {
        const IPP::DFTSpec2D forward(traces, rows, IPP_FFT_NODIV_BY_ANY, ippAlgHintAccurate);
        const IPP::DFTSpec inverse(traces, IPP_FFT_NODIV_BY_ANY, ippAlgHintAccurate);
        IPP::Array<float> velocities(rows);
        BuildRmsVelocityVector(velocities, settings.delta_t, kRampDepth, kRampTop * v, kRampBottom * v);
        IPP::Array2D<Ipp32fc> table(traces, rows);
        BuildCfactorTable(table, velocities, rows, traces, params_.Permittivity.Get(),
                          2.0f * settings.delta_x, settings.delta_t);
        const bool useTaper = params_.UseTaper.Get();
        IPP::Array<Ipp32fc> taper(traces);
        if (useTaper)
            IPP::Window{std::min(traces / 10, kMaxTaperLength), IPP::Window::Hamming, 1.0f}.TaperComplex(
                taper);

        const long long inPerBscan = inProps.SamplesPerBscan();
        const long long outPerBscan = static_cast<long long>(rows) * traces;
        const int step = traces * static_cast<int>(sizeof(Ipp32fc));
        ParallelFor(inProps.numBscans, [&](int b) {
            // Every value of each array is written before it is read.
            IPP::Array2D<Ipp32fc> data = ScratchRows<RowsScratch>(traces, rows);
            IPP::Array2D<Ipp32fc> spectrum = ScratchRows<SpectrumScratch>(traces, rows);
            IPP::Array2D<Ipp32fc> image = ScratchRows<ImageScratch>(traces, rows);
            LoadRows(in + inPerBscan * b, inProps.numSamples, timeZero, 0, traces, data);
            if (useTaper)
                for (int i = 0; i < rows; ++i)
                    IPP::ippsMul_32fc_I(taper.GetData(), data.Row(i).GetData(), traces);
            IPP::ippiDFTFwd_CToC_32fc_C1R(data.GetData(), step, spectrum.GetData(), step, forward);
            ContinueDownwards(spectrum.GetData(), table.GetData(), rows, traces, rows, image.GetData());
            for (int l = 0; l < rows; ++l)
                IPP::ippsDFTInv_CToC_32fc(image.Row(l).GetData(), data.Row(l).GetData(), inverse);
            StoreRows(data, rows, 0, traces, out + outPerBscan * b);
        });
    });
}

void AlgoGazdagMigration::ExecuteFFT(const float* in, const ImageProps& inProps, float* out,
                                     const ImageProps&) const {
    const int timeZero = params_.TimeZero.Get();
    const int outSamples = inProps.numSamples - timeZero;
    const int traces = inProps.numTraces;
    const AlgoGlobalSettings& settings = GetGlobalSettings();
    const float v = MigrationRules::Velocity(params_.Permittivity.Get());
    Exception::RethrowIppAsCalcError([&] {
        const int orderZ = IPP::GetOrder(outSamples);
        int orderX = IPP::GetOrder(traces);
        // A trace count at most an eighth above a power of two is cut down to
        // it rather than padded to twice that.
        if (orderX > 0 && traces - (1 << (orderX - 1)) <= (traces >> 3))
            --orderX;
        const IPP::FFTSpec2D forward(orderX, orderZ, IPP_FFT_NODIV_BY_ANY, ippAlgHintAccurate);
        const IPP::FFTSpec inverse(orderX, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
        const int nz = 1 << orderZ;
        const int nx = 1 << orderX;
        const int first = traces > nx ? (traces - nx) / 2 : 0;
        const int count = std::min(traces, nx);
        const long long outPerBscan = static_cast<long long>(outSamples) * traces;
        if (traces > nx)
            std::fill_n(out, outPerBscan * inProps.numBscans, 0.0f);

        // Row 0 and column 0 never contribute; the rows below the output are
        // never used.
        IPP::Array<float> velocities(nz);
        BuildRmsVelocityVector(velocities, settings.delta_t, kRampDepth, kRampTop * v, kRampBottom * v);
        IPP::Array2D<Ipp32fc> table(nx, nz);
        BuildCfactorTable(table, velocities, nz, nx, params_.Permittivity.Get(), 2.0f * settings.delta_x,
                          settings.delta_t);
        for (int i = 0; i < nz; ++i)
            table(0, i) = {0.0f, 0.0f};
        for (int c = 0; c < nx; ++c)
            table(c, 0) = {0.0f, 0.0f};

        const long long inPerBscan = inProps.SamplesPerBscan();
        const int step = nx * static_cast<int>(sizeof(Ipp32fc));
        ParallelFor(inProps.numBscans, [&](int b) {
            // The padding around the traces must be zero; the spectrum and
            // the image rows used are written before they are read.
            IPP::Array2D<Ipp32fc> data = ScratchRows<RowsScratch>(nx, nz);
            std::fill_n(data.GetData(), data.GetLength(), Ipp32fc{0.0f, 0.0f});
            IPP::Array2D<Ipp32fc> spectrum = ScratchRows<SpectrumScratch>(nx, nz);
            IPP::Array2D<Ipp32fc> image = ScratchRows<ImageScratch>(nx, nz);
            LoadRows(in + inPerBscan * b, inProps.numSamples, timeZero, first, count, data);
            IPP::ippiFFTFwd_CToC_32fc_C1R(data.GetData(), step, spectrum.GetData(), step, forward);
            ContinueDownwards(spectrum.GetData(), table.GetData(), nz, nx, outSamples, image.GetData());
            for (int k = 0; k < outSamples; ++k)
                IPP::ippsFFTInv_CToC_32fc(image.Row(k).GetData(), data.Row(k).GetData(), inverse);
            StoreRows(data, outSamples, first, count, out + outPerBscan * b);
        });
    });
}

} // namespace TPX
