#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace TPX {

// The fold (sum, largest magnitude ...) of every window of up to `window`
// consecutive values of a series, each value visited a fixed number of times
// whatever the window. The series is cut into blocks of `window` values;
// within each block one fold runs forwards from the block's start and one
// backwards from its end, and a window is the backward fold where it starts
// joined with the forward fold where it ends. No sum ever subtracts what
// left the window, so a stretch of zeros after a strong echo stays exactly
// zero; only the order of a window's sum differs from adding it up in one go.
template <typename Fold> class BlockFolds {
public:
    using Value = typename Fold::Value;

    // x[0], x[stride], ... x[(n - 1) * stride]; window >= 1.
    template <typename In> void Make(const In* x, long long stride, int n, int window) {
        window_ = window;
        forward_.resize(static_cast<std::size_t>(std::max(n, 0)));
        backward_.resize(forward_.size());
        for (int start = 0; start < n; start += window) {
            const int end = std::min(n, start + window);
            forward_[start] = Fold::Of(x[stride * start]);
            for (int k = start + 1; k < end; ++k)
                forward_[k] = Fold::Join(forward_[k - 1], Fold::Of(x[stride * k]));
            backward_[end - 1] = Fold::Of(x[stride * (end - 1)]);
            for (int k = end - 2; k >= start; --k)
                backward_[k] = Fold::Join(Fold::Of(x[stride * k]), backward_[k + 1]);
        }
    }

    // The fold of the values first .. last, at most `window` of them; a
    // shorter window either starts the series or ends it.
    Value Of(int first, int last) const {
        if (first % window_ == 0)
            return forward_[last];
        if (first / window_ == last / window_)
            return backward_[first];
        return Fold::Join(backward_[first], forward_[last]);
    }

private:
    int window_ = 1;
    std::vector<Value> forward_;
    std::vector<Value> backward_;
};

// Folds for BlockFolds: Of makes a value, Join folds an earlier and a later one.
struct SumFold {
    using Value = double;
    static double Of(double value) { return value; }
    static double Join(double earlier, double later) { return earlier + later; }
};

struct SquaresFold {
    using Value = double;
    static double Of(float value) { return static_cast<double>(value) * value; }
    static double Join(double earlier, double later) { return earlier + later; }
};

// The value of largest magnitude with its sign; of equal magnitudes the earlier.
struct LargestFold {
    using Value = float;
    static float Of(float value) { return value; }
    static float Join(float earlier, float later) {
        return std::fabs(later) > std::fabs(earlier) ? later : earlier;
    }
};

// Condenses every window of a series of n values x[0], x[stride], ... into
// one: window i covers the values from max(0, i - lead) up to (without)
// min(n, i - lead + window), 0 <= lead < window. A window is condensed to its
// value of largest magnitude or to its root mean square; a window of fewer
// than two values keeps its first value. The root mean square may differ
// from one summed in a single run in its last bit.
class WindowCondenser {
public:
    void Run(const float* x, long long stride, int n, int window, int lead, bool useMax, float* out,
             long long outStride) {
        if (useMax)
            Condense(largest_, x, stride, n, window, lead, out, outStride, [](float v, int) { return v; });
        else
            Condense(squares_, x, stride, n, window, lead, out, outStride,
                     [](double sum, int count) { return static_cast<float>(std::sqrt(sum / count)); });
    }

private:
    template <typename Folds, typename Result>
    static void Condense(Folds& folds, const float* x, long long stride, int n, int window, int lead,
                         float* out, long long outStride, Result result) {
        folds.Make(x, stride, n, window);
        for (int i = 0; i < n; ++i) {
            const int first = std::max(0, i - lead);
            const int last = std::min(n, i - lead + window) - 1;
            out[outStride * i] =
                last == first ? x[stride * first] : result(folds.Of(first, last), last - first + 1);
        }
    }

    BlockFolds<LargestFold> largest_;
    BlockFolds<SquaresFold> squares_;
};

} // namespace TPX
