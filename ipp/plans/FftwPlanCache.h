#pragma once

#include <fftw3.h>

#include <compare>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

namespace IPP::Detail {

// A real transform's complex side holds the columns 0 .. columns / 2 of
// every row, the rest following by conjugate symmetry.
enum class PlanKind { ComplexToComplex, RealToComplex, ComplexToReal };

// One FFTW plan shape: rows x columns points (rows 1 for a one-dimensional
// transform), columns counted on the real side of a real transform; row
// strides in elements of the input and output. A batched plan runs howMany
// such transforms in one call, each the given distances in elements after
// the one before in the input and the output. The points of a row lie
// pointStride elements apart (a transform along the columns of an image).
struct PlanKey {
    PlanKind kind = PlanKind::ComplexToComplex;
    int sign = FFTW_FORWARD;
    int rows = 1;
    int columns = 1;
    int inRowStride = 1;
    int outRowStride = 1;
    int pointStride = 1;
    int howMany = 1;
    int inDistance = 0;
    int outDistance = 0;
    bool inPlace = false;
    bool aligned = true;

    auto operator<=>(const PlanKey&) const = default;

    // howMany real transforms of length points, forward (RealToComplex) or
    // back, the signals and their half spectra each following the one before.
    static PlanKey RealBatch(PlanKind kind, int length, int howMany) {
        PlanKey key;
        key.kind = kind;
        key.sign = kind == PlanKind::RealToComplex ? FFTW_FORWARD : FFTW_BACKWARD;
        key.columns = key.inRowStride = key.outRowStride = length;
        key.howMany = howMany;
        const int bins = length / 2 + 1;
        key.inDistance = kind == PlanKind::RealToComplex ? length : bins;
        key.outDistance = kind == PlanKind::RealToComplex ? bins : length;
        return key;
    }
};

// The process-wide store of FFTW plans, one per shape, kept until the process
// ends. The signal-processing layer is linked statically into the program and,
// hidden, into the processing library; this store alone is a shared library, so
// both use the one store and each shape is measured once per process. FFTW's planner is not re-entrant, so
// every plan is made under the store's lock with the planner's own thread-safety hook installed as well
// (other code in the process may plan directly). Executing a plan on new
// arrays is thread-safe, so the plans are shared by all threads.
class __attribute__((visibility("default"))) FftwPlanCache {
public:
    static FftwPlanCache& Instance();

    // The plan of the shape, made on first use; std::bad_alloc when FFTW
    // cannot make it.
    fftwf_plan Get(const PlanKey& key);

    // FFTW's record of the plans measured so far in the process (its
    // wisdom), as text.
    std::string Wisdom();
    // Takes in a record that Wisdom gave in an earlier process: a shape it
    // holds is then planned without measuring. False when FFTW cannot read
    // the text (not a record, or one of another FFTW build).
    bool AddWisdom(const std::string& text);

private:
    FftwPlanCache();

    struct PlanDeleter {
        void operator()(fftwf_plan plan) const { fftwf_destroy_plan(plan); }
    };
    using OwnedPlan = std::unique_ptr<std::remove_pointer_t<fftwf_plan>, PlanDeleter>;

    std::mutex mutex_;
    std::map<PlanKey, OwnedPlan> plans_;
};

} // namespace IPP::Detail
