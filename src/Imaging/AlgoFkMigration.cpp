#include "src/Imaging/AlgoFkMigration.h"

#include "src/Imaging/CalcError.h"
#include "src/Imaging/JsonReading.h"
#include "src/Imaging/MigrationRules.h"
#include "src/Imaging/ParallelFor.h"

#include "ipp/Array2D.h"
#include "ipp/Memory.h"
#include "ipp/Transforms.h"
#include "ipp/Window.h"
#include "ipp/Wrappers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include <immintrin.h>

namespace TPX {

namespace {

constexpr float kPi = 3.1415927f;
// 1 / (6 pi): the 1 / pi of the sinc and the 1 / 6 of the triangle of six
// bins that tapers it.
constexpr float kSincScale = 0.05305165f;
// Half the number of bins the windowed sinc reaches on either side.
constexpr int kSincLow = -4;
constexpr int kSincHigh = 5;
// No transform can be planned beyond this many doublings anyway.
constexpr int kMaxExtension = 27;

// trunc(value) limited to [low, high]; a value beyond them, or the NaN of a
// degenerate dip limit, never reaches the integer conversion.
int TruncatedBin(float value, int low, int high) {
    if (!(value < static_cast<float>(high)))
        return high;
    if (!(value > static_cast<float>(low)))
        return low;
    return static_cast<int>(value);
}

Ipp32fc Scaled(Ipp32fc value, float factor) { return {value.re * factor, value.im * factor}; }

Ipp32fc Times(Ipp32fc a, Ipp32fc b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// Where one migrated bin is read from: bin w + fraction of the recorded
// spectrum, by a tapered sinc when sinc is set; no source when bin < 0.
struct Tap {
    int bin = -1;
    float fraction = 0.0f;
    bool sinc = false;
    float amplitude = 0.0f;
    Ipp32fc phase{0.0f, 0.0f};
    std::array<float, kSincHigh - kSincLow + 1> kernel{};
};

// A plane of values, aligned as the transforms' plans expect.
struct IppFree {
    void operator()(void* data) const { ippsFree(data); }
};
template <typename T> class Plane {
public:
    Plane() = default;
    explicit Plane(std::size_t size)
        : data_(size <= INT_MAX ? Allocate(static_cast<int>(size)) : nullptr), size_(size) {
        if (!data_)
            throw std::bad_alloc();
    }
    T* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    static T* Allocate(int size) {
        if constexpr (std::is_same_v<T, Ipp32f>)
            return ippsMalloc_32f(size);
        else
            return ippsMalloc_32fc(size);
    }
    std::unique_ptr<T, IppFree> data_;
    std::size_t size_ = 0;
};

// A thread's working planes: the zero-padded B-scan, which the inverse
// transform turns into the migrated section, and its half spectrum, which
// the mapping turns into the migrated one row by row through a copy of the
// row. The rows of the B-scan from zeroFrom on are zero.
struct Planes {
    Plane<Ipp32f> section;
    Plane<Ipp32fc> spectrum;
    Plane<Ipp32fc> row;
    int zeroFrom = 0;
};

// The tables of the mapping from recorded frequency to vertical wavenumber
// and the migration of one B-scan with them. The spectra are held with one
// row per trace (horizontal-wavenumber bin), so that a trace, its spectrum
// and its table rows are contiguous.
class StoltMapping {
public:
    StoltMapping(int nz, int nx, const AlgoFkMigration::InternalAlgoParams& ip, float permittivity)
        : nz_(nz), nx_(nx), half_(nz / 2), inputBin_(nz, nx), weight_(nz, nx) {
        const AlgoGlobalSettings& settings = AlgoBase::GetGlobalSettings();
        const float nyquist = 1.0f / (2.0f * settings.delta_t);
        df_ = nyquist / static_cast<float>(half_);
        method_ = ip.InterpolationMethod;
        harlan_ = std::max(0.01f, std::min(ip.HarlanThreshold, 10.0f));
        const float relative = std::max(0.01f, std::min(ip.MaxMigFreqRel, 1.0f));
        const float fMax = nyquist * relative;
        const float fTaper = 0.2f * (nyquist - fMax);
        const float fCut = fMax + fTaper;
        // A sample time far outside the device's (a damaged file) gives bins
        // beyond any int, or NaN; the cut-off stays inside the spectrum.
        kCut_ = TruncatedBin(fCut / df_ + 0.5f, 0, half_);

        const IPP::Array<Ipp32f> window = FrequencyWindow(ip.UseFrequencyMask, fTaper, fCut);
        const float dipMax = std::clamp(ip.DipMax, 0.0f, 90.0f);
        const float dipWidth = std::min(ip.DipWidth, 90.0f - dipMax);
        const float dipMaxRad = dipMax * kPi / 180.0f;
        const float dipEdgeRad = (dipMax + dipWidth) * kPi / 180.0f;
        const bool dipMask = ip.UseDipMask && dipEdgeRad != dipMaxRad;
        const float vh = 0.5f * MigrationRules::Velocity(permittivity);
        // Each run makes its tables anew, so their rows go to all threads
        // rather than hold the others up before the B-scans.
        ParallelFor(nx_, [&](int r) {
            const float kx = static_cast<float>(r <= nx_ / 2 ? r : nx_ - r) /
                             (static_cast<float>(nx_) * settings.delta_x); // cycles per metre
            FillInputBins(r, kx, vh);
            IPP::Array<Ipp32f> weights = weight_.Row(r);
            if (dipMask)
                FillDipMask(weights, vh * kx, dipEdgeRad);
            else
                weights.Set(1.0f);
            weights.MultiplyElements(window);
        });
        taps_.resize(static_cast<std::size_t>(TapRows()) * (half_ + 1));
        ParallelFor(TapRows(), [&](int r) { FillTaps(r); });
    }

    // Migrates the B-scan of numTraces traces of numSamples samples at in
    // into outSamples samples per trace from timeZero on. The section is
    // real, so its spectrum is held as the bins 0 .. nz / 2 of every
    // horizontal wavenumber; the migrated spectrum stays Hermitian, so the
    // inverse real transform gives the real part of the complex one. The
    // transform knows that the rows from numTraces on are padding.
    void Migrate(const float* in, int numSamples, int numTraces, int timeZero, float* out,
                 const IPP::RealFFTSpec2D& spec) const {
        const int outSamples = numSamples - timeZero;
        Planes& planes = ThreadPlanes();
        float* section = planes.section.data();
        Ipp32fc* spectrum = planes.spectrum.data();
        const int traces = std::min(numTraces, nx_);
        for (int t = 0; t < traces; ++t) {
            float* row = section + static_cast<long long>(t) * nz_;
            std::copy_n(in + static_cast<long long>(t) * numSamples + timeZero, outSamples, row);
            std::fill(row + outSamples, row + nz_, 0.0f);
        }
        if (planes.zeroFrom > traces)
            std::fill(section + static_cast<long long>(traces) * nz_,
                      section + static_cast<long long>(planes.zeroFrom) * nz_, 0.0f);
        planes.zeroFrom = traces;
        IPP::ippiFFTFwd_RToHalf_32f(section, spectrum, spec);
        const long long rowLength = half_ + 1;
        const auto mapInPlace = [&](int r, long long wavenumber) {
            Ipp32fc* values = spectrum + wavenumber * rowLength;
            std::copy_n(values, rowLength, planes.row.data());
            MapRow(r, planes.row.data(), values);
        };
        for (int r = 0; r < TapRows(); ++r) {
            mapInPlace(r, r);
            // The mirrored wavenumber, while the taps are in the cache.
            if (const int mirror = nx_ - r; mirror != r && mirror < nx_)
                mapInPlace(r, mirror);
        }
        // On the planes' aligned memory the inverse writes only the rows
        // that carry traces: the padding rows stay zero for the next B-scan.
        IPP::ippiFFTInv_HalfToR_32f(spectrum, section, spec);
        // The inverse is divided by Nx * Nz, so that the section keeps its
        // amplitude.
        const float scale = 1.0f / (static_cast<float>(nx_) * static_cast<float>(nz_));
        for (int t = 0; t < numTraces; ++t) {
            const float* row = section + static_cast<long long>(t) * nz_;
            float* trace = out + static_cast<long long>(t) * outSamples;
            for (int j = 0; j < outSamples; ++j)
                trace[j] = row[j] * scale;
        }
    }

private:
    // Ones over the migrated band, a falling Hamming flank above it and zeros
    // from bin kCut + 1 on, the same over the negative frequencies.
    IPP::Array<Ipp32f> FrequencyWindow(bool use, float fTaper, float fCut) const {
        IPP::Array<Ipp32f> window(nz_);
        if (!use) {
            window.Set(1.0f);
            return window;
        }
        const int k = kCut_ + 1;
        IPP::Array<Ipp32f> taper(2 * k);
        IPP::Window{TruncatedBin(static_cast<float>(k) * fTaper / fCut, 0, k), IPP::Window::Hamming, 1.0f}
            .Taper(taper);
        for (int i = 0; i < k; ++i)
            window[nz_ - k + i] = taper[i];
        for (int i = 0; i < k; ++i)
            window[k - 1 - i] = taper[i];
        return window;
    }

    // The recorded frequency (Hz) that vertical-wavenumber bin k of this
    // horizontal wavenumber comes from; only the bins up to Nyquist are read.
    void FillInputBins(int r, float kx, float vh) {
        const float kzStep = df_ / vh;
        Ipp32f* frequency = inputBin_.GetData() + static_cast<long long>(r) * nz_;
        for (int k = 0; k <= half_ && k < nz_; ++k) {
            const float kz = static_cast<float>(k) * kzStep;
            frequency[k] = vh * std::sqrt(kx * kx + kz * kz);
        }
    }

    // Keeps the bins above the one that the outer dip limit maps to, a is
    // the evanescent limit vh * kx in Hz. A horizontal wavenumber whose
    // limit lies on the cut-off bin keeps that bin alone.
    void FillDipMask(IPP::Array<Ipp32f>& weights, float a, float dipEdgeRad) const {
        Ipp32f* g = weights.GetData();
        std::fill(g, g + nz_, 0.0f);
        const int i0 = std::max(1, TruncatedBin(a / df_, 0, nz_));
        if (i0 == kCut_) {
            g[i0] = 1.0f;
        } else {
            const int kB =
                std::min(nz_ - 1, std::max(i0, TruncatedBin(a / (std::sin(dipEdgeRad) * df_), 0, nz_ - 1)));
            std::fill(g + kB + 1, g + nz_, 1.0f);
        }
        for (int k = 1; k < half_; ++k)
            g[nz_ - k] = g[k];
    }

    // Where each bin 1 .. Nyquist of one horizontal wavenumber is read from
    // and, for the sinc, its kernel: the same for every B-scan, so made once
    // per run.
    void FillTaps(int r) {
        const Ipp32f* frequency = inputBin_.GetData() + static_cast<long long>(r) * nz_;
        const Ipp32f* weight = weight_.GetData() + static_cast<long long>(r) * nz_;
        Tap* taps = taps_.data() + static_cast<std::size_t>(r) * (half_ + 1);
        for (int p = 1; p <= half_; ++p) {
            Tap& tap = taps[p];
            const float u = frequency[p] / df_;
            if (!(u <= static_cast<float>(half_)) || weight[p] == 0.0f)
                continue;
            tap.bin = std::min(half_, static_cast<int>(std::floor(u + 0.00005f)));
            tap.fraction = std::fabs(u - static_cast<float>(tap.bin));
            tap.sinc = method_ == 1 && tap.fraction > harlan_;
            if (tap.sinc)
                FillSinc(tap);
        }
    }

    // The sinc tapered by a triangle at the fractional bin w + f: the kernel
    // of a DFT spectrum carries the phase exp(-i pi f).
    static void FillSinc(Tap& tap) {
        const float f = tap.fraction;
        for (int j = kSincLow; j <= kSincHigh; ++j) {
            const float offset = f - static_cast<float>(j);
            tap.kernel[static_cast<std::size_t>(j - kSincLow)] = (6.0f - std::fabs(offset)) / offset;
        }
        tap.amplitude = kSincScale * std::sin(kPi * f);
        tap.phase = {std::cos(kPi * f), -std::sin(kPi * f)};
    }

    // Fills the bins 0 .. Nyquist of a horizontal wavenumber of the taps of
    // row r from the recorded spectrum s into m; bin 0 and the bins without a
    // source are 0.
    void MapRow(int r, const Ipp32fc* s, Ipp32fc* m) const {
        const Ipp32f* weight = weight_.GetData() + static_cast<long long>(r) * nz_;
        const Tap* taps = taps_.data() + static_cast<std::size_t>(r) * (half_ + 1);
        m[0] = Ipp32fc{0.0f, 0.0f};
        for (int p = 1; p <= half_; ++p) {
            const Tap& tap = taps[p];
            const int w = tap.bin;
            if (w < 0) {
                m[p] = Ipp32fc{0.0f, 0.0f};
                continue;
            }
            if (method_ != 1) {
                const float f = tap.fraction;
                const Ipp32fc low = s[w];
                const Ipp32fc high = s[std::min(half_, w + 1)];
                m[p] = Scaled({low.re + f * (high.re - low.re), low.im + f * (high.im - low.im)}, weight[p]);
            } else if (tap.sinc) {
                m[p] = Sinc(s, tap);
            } else {
                m[p] = s[w];
            }
        }
    }

    Ipp32fc Sinc(const Ipp32fc* s, const Tap& tap) const {
        Ipp32fc sum{0.0f, 0.0f};
        const auto add = [&](const Ipp32fc& value, float c) {
            sum.re += value.re * c;
            sum.im += value.im * c;
        };
        if (tap.bin + kSincLow >= 1 && tap.bin + kSincHigh <= half_) {
            // Clear of both ends of the spectrum, as nearly every bin is: two
            // bins at a time without the bounds, the even and the odd ones
            // summed apart.
            static_assert(std::tuple_size_v<decltype(tap.kernel)> % 2 == 0);
            const float* values = &s[tap.bin + kSincLow].re;
            __m128 pairs = _mm_setzero_ps();
            for (std::size_t j = 0; j < tap.kernel.size(); j += 2) {
                const __m128 two =
                    _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&tap.kernel[j])));
                pairs =
                    _mm_add_ps(pairs, _mm_mul_ps(_mm_loadu_ps(values + 2 * j), _mm_unpacklo_ps(two, two)));
            }
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, pairs);
            sum = {lanes[0] + lanes[2], lanes[1] + lanes[3]};
        } else {
            for (int j = kSincLow; j <= kSincHigh; ++j)
                add(s[std::clamp(tap.bin + j, 1, half_)], tap.kernel[static_cast<std::size_t>(j - kSincLow)]);
        }
        return Times(Scaled(sum, tap.amplitude), tap.phase);
    }

    int nz_;
    int nx_;
    int half_;
    float df_ = 0.0f;
    int kCut_ = 0;
    int method_ = 1;
    float harlan_ = 0.0f;
    // The thread's planes of nx rows, kept between runs.
    Planes& ThreadPlanes() const {
        thread_local Planes planes;
        const std::size_t size = static_cast<std::size_t>(nz_) * nx_;
        const std::size_t spectrumSize = static_cast<std::size_t>(half_ + 1) * nx_;
        if (planes.section.size() != size || planes.spectrum.size() != spectrumSize) {
            planes.section = Plane<Ipp32f>(size);
            planes.spectrum = Plane<Ipp32fc>(spectrumSize);
            planes.row = Plane<Ipp32fc>(static_cast<std::size_t>(half_) + 1);
            std::fill_n(planes.section.data(), size, 0.0f);
            planes.zeroFrom = 0;
        }
        return planes;
    }

    // Rows 0 .. nx / 2 of the taps: a row and its mirror nx - r have the
    // same wavenumber magnitude and so the same taps.
    int TapRows() const { return nx_ / 2 + 1; }

    // Both nx rows of nz values; row r belongs to horizontal-wavenumber bin r.
    IPP::Array2D<Ipp32f> inputBin_;
    IPP::Array2D<Ipp32f> weight_;
    // TapRows() rows of the bins 0 .. nz / 2.
    std::vector<Tap> taps_;
};

} // namespace

AlgoFkMigration::InternalAlgoParams::InternalAlgoParams(const AlgoFkMigration* owner,
                                                        const std::string& config)
    : AlgoJsonParamsBase(owner, config) {
    Parse();
}

AlgoFkMigration::InternalAlgoParams::~InternalAlgoParams() = default;

void AlgoFkMigration::InternalAlgoParams::Parse() {
    ReadJsonConfig(GetConfig(), "AlgoFkMigration::InternalAlgoParams::Parse: JSON Exception - ",
                   [this](const Json::Value& root) {
                       const Json::Value& section = JsonKey::Section(root, GetOwner()->GetLogPrefix());
                       JsonKey::Apply(JsonKey::Int(section, "DepthSpectrumSizeExtension"),
                                      DepthSpectrumSizeExtension);
                       JsonKey::Apply(JsonKey::Bool(section, "UseFrequencyMask"), UseFrequencyMask);
                       JsonKey::Apply(JsonKey::Bool(section, "UseDipMask"), UseDipMask);
                       JsonKey::Apply(JsonKey::Real(section, "DipMax"), DipMax);
                       JsonKey::Apply(JsonKey::Real(section, "DipWidth"), DipWidth);
                       JsonKey::Apply(JsonKey::Int(section, "InterpolationMethod"), InterpolationMethod);
                       JsonKey::Apply(JsonKey::Real(section, "MaxMigFreqRel"), MaxMigFreqRel);
                       JsonKey::Apply(JsonKey::Real(section, "HarlanThreshold"), HarlanThreshold);
                   });
}

AlgoFkMigration::AlgoFkMigration(const std::string& name) : Algo(name) {}

AlgoFkMigration::~AlgoFkMigration() = default;

ImageProps AlgoFkMigration::GetAdjustedImageDimensions(const ImageProps& inProps) const {
    return MigrationRules::OutputProps(inProps, params_.TimeZero.Get());
}

void AlgoFkMigration::Execute(const float* in, const ImageProps& inProps, float* out,
                              const ImageProps&) const {
    RefreshInternalAlgoParams();
    MigrationRules::Check(params_, inProps);
    const InternalAlgoParams& ip = *GetInternalAlgoParams();
    const int timeZero = params_.TimeZero.Get();
    Exception::RethrowIppAsCalcError([&] {
        const int orderZ =
            IPP::GetOrder(inProps.numSamples) + std::clamp(ip.DepthSpectrumSizeExtension, 0, kMaxExtension);
        const int orderX = IPP::GetOrder(inProps.numTraces);
        const IPP::RealFFTSpec2D spec(orderZ, orderX, inProps.numTraces, ippAlgHintAccurate);
        const StoltMapping mapping(1 << orderZ, 1 << orderX, ip, params_.Permittivity.Get());
        const long long inPerBscan = inProps.SamplesPerBscan();
        const long long outPerBscan =
            static_cast<long long>(inProps.numSamples - timeZero) * inProps.numTraces;
        ParallelFor(inProps.numBscans, [&](int b) {
            mapping.Migrate(in + inPerBscan * b, inProps.numSamples, inProps.numTraces, timeZero,
                            out + outPerBscan * b, spec);
        });
    });
}

} // namespace TPX
