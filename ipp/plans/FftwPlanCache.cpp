#include "ipp/plans/FftwPlanCache.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace IPP::Detail {

namespace {

// A B-scan's 512 x 512 transform needs about half a second of measuring to
// find a plan ten times as fast as the one found in a fifth of a second, and
// the plan then serves every later run.
constexpr double kPlanningSecondsLimit = 2.0;

struct FftwBufferDeleter {
    void operator()(void* buffer) const { fftwf_free(buffer); }
};
using FftwBuffer = std::unique_ptr<void, FftwBufferDeleter>;

// Elements spanned by the batch's transforms of rows of the given stride, the
// last row of the last transform being columns points pointStride apart.
std::size_t SpanOf(int howMany, int distance, int rows, int rowStride, int columns, int pointStride) {
    return static_cast<std::size_t>(howMany - 1) * static_cast<std::size_t>(distance) +
           static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(rowStride) +
           static_cast<std::size_t>(columns - 1) * static_cast<std::size_t>(pointStride) + 1;
}

fftwf_plan MakePlan(const PlanKey& key) {
    const bool realInput = key.kind == PlanKind::RealToComplex;
    const bool realOutput = key.kind == PlanKind::ComplexToReal;
    // The complex side of a real transform holds half the columns.
    const int complexColumns = key.kind == PlanKind::ComplexToComplex ? key.columns : key.columns / 2 + 1;
    const auto bytes = [&key, complexColumns](int distance, int rowStride, bool real) {
        return real ? SpanOf(key.howMany, distance, key.rows, rowStride, key.columns, key.pointStride) *
                          sizeof(float)
                    : SpanOf(key.howMany, distance, key.rows, rowStride, complexColumns, key.pointStride) *
                          sizeof(fftwf_complex);
    };
    const std::size_t inBytes = bytes(key.inDistance, key.inRowStride, realInput);
    const std::size_t outBytes = bytes(key.outDistance, key.outRowStride, realOutput);

    // The planner measures on scratch arrays, which it overwrites.
    FftwBuffer in(fftwf_malloc(key.inPlace ? std::max(inBytes, outBytes) : inBytes));
    FftwBuffer out(key.inPlace ? nullptr : fftwf_malloc(outBytes));
    if (!in || (!key.inPlace && !out)) {
        return nullptr;
    }
    void* outData = key.inPlace ? in.get() : out.get();

    // FFTW has no multi-dimensional complex-to-real transform that keeps its
    // input; that kind always overwrites it.
    const bool preserve = !key.inPlace && !realOutput;
    const unsigned flags =
        FFTW_MEASURE | (key.aligned ? 0U : FFTW_UNALIGNED) | (preserve ? FFTW_PRESERVE_INPUT : 0U);
    fftwf_iodim dims[2] = {{key.rows, key.inRowStride, key.outRowStride},
                           {key.columns, key.pointStride, key.pointStride}};
    const int rank = key.rows > 1 ? 2 : 1;
    fftwf_iodim* used = rank == 2 ? dims : dims + 1;
    fftwf_iodim batch = {key.howMany, key.inDistance, key.outDistance};
    const int batchRank = key.howMany > 1 ? 1 : 0;
    if (realOutput) {
        return fftwf_plan_guru_dft_c2r(rank, used, batchRank, &batch, static_cast<fftwf_complex*>(in.get()),
                                       static_cast<float*>(outData), flags);
    }
    if (realInput) {
        return fftwf_plan_guru_dft_r2c(rank, used, batchRank, &batch, static_cast<float*>(in.get()),
                                       static_cast<fftwf_complex*>(outData), flags);
    }
    return fftwf_plan_guru_dft(rank, used, batchRank, &batch, static_cast<fftwf_complex*>(in.get()),
                               static_cast<fftwf_complex*>(outData), key.sign, flags);
}

} // namespace

FftwPlanCache& FftwPlanCache::Instance() {
    static FftwPlanCache cache;
    return cache;
}

FftwPlanCache::FftwPlanCache() {
    fftwf_make_planner_thread_safe();
    // Measuring finds the fastest plan but can take far longer for large or
    // prime sizes; a scan's first processing run should not wait that long.
    fftwf_set_timelimit(kPlanningSecondsLimit);
}

fftwf_plan FftwPlanCache::Get(const PlanKey& key) {
    std::lock_guard lock(mutex_);
    auto found = plans_.find(key);
    if (found != plans_.end()) {
        return found->second.get();
    }
    OwnedPlan plan(MakePlan(key));
    if (!plan) {
        throw std::bad_alloc();
    }
    return plans_.emplace(key, std::move(plan)).first->second.get();
}

std::string FftwPlanCache::Wisdom() {
    std::lock_guard lock(mutex_);
    const std::unique_ptr<char, decltype(&std::free)> text(fftwf_export_wisdom_to_string(), &std::free);
    return text ? std::string(text.get()) : std::string();
}

bool FftwPlanCache::AddWisdom(const std::string& text) {
    std::lock_guard lock(mutex_);
    return fftwf_import_wisdom_from_string(text.c_str()) != 0;
}

} // namespace IPP::Detail
