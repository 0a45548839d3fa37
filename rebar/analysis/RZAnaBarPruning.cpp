/*
 * Picks at most one implausible bar from a fit, so that the caller can remove it and fit again.
 * Each rule scans the bars on its own and answers an index into the given vector or -1; none
 * changes the bars or keeps state. Select puts the rules in order of priority and returns the
 * first hit. The index holds only until the caller erases from that vector.
 */
#include "rebar/analysis/RZAnaBarPruning.h"

#include <algorithm>
#include <cmath>

namespace MIREL::RZAnaBarPruning {

namespace {
bool Outside(double position, double sampleCount) { return position < -1.0 || position > sampleCount - 1.0; }

// The bar that less orders first; passing a greater-than comparison therefore finds the largest.
// Among equals the lowest index wins.
template <class Less> int Extreme(const std::vector<RZAnaFittedBar>& bars, Less less) {
    if (bars.empty())
        return -1;
    return static_cast<int>(std::min_element(bars.begin(), bars.end(), less) - bars.begin());
}
} // namespace

int FarOutside(const std::vector<RZAnaFittedBar>& bars, double sampleCount) {
    int found = -1;
    // Doubles as the tolerance: a bar must lie more than 50 samples beyond the range. With 200
    // samples, position -60 is 59 out and qualifies, while 245 is 46 out and does not.
    double farthest = 50.0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const double distance = std::max(-1.0 - bars[i].position, bars[i].position - (sampleCount - 1.0));
        if (distance > farthest) {
            farthest = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int OutOfLimits(const std::vector<RZAnaFittedBar>& bars) {
    // Without this return the -1 from Extreme would be used as an index below.
    if (bars.empty())
        return -1;
    const int largestA =
        Extreme(bars, [](const auto& l, const auto& r) { return l.amplitude > r.amplitude; });
    const int smallestA =
        Extreme(bars, [](const auto& l, const auto& r) { return l.amplitude < r.amplitude; });
    const int largestB = Extreme(bars, [](const auto& l, const auto& r) { return l.width > r.width; });
    const int smallestB = Extreme(bars, [](const auto& l, const auto& r) { return l.width < r.width; });
    // Amplitude is judged before width and too large before too small, so one call names a single
    // bar even if several break a limit.
    if (bars[largestA].amplitude > 6900.0)
        return largestA;
    if (bars[smallestA].amplitude < 0.002)
        return smallestA;
    if (bars[largestB].width > 179.0)
        return largestB;
    if (bars[smallestB].width < 31.0)
        return smallestB;
    return -1;
}

int Weakest(const std::vector<RZAnaFittedBar>& bars, double channelThreshold) {
    // The height of the slope's response of a bar: A B sqrt(11) 11^5 / (2 12^6).
    auto strength = [](const RZAnaFittedBar& bar) {
        // 1492992 is 12^6 / 2, so this is the full swing of the response between its extremes at u
        // = -B / sqrt(11) and u = +B / sqrt(11), about 0.358 A B. A = 2 and B = 50 give roughly
        // 35.8.
        return bar.amplitude * bar.width * std::sqrt(11.0) * 161051.0 / 1492992.0;
    };
    const int weakest =
        Extreme(bars, [&](const auto& l, const auto& r) { return strength(l) < strength(r); });
    return weakest >= 0 && strength(bars[weakest]) < channelThreshold ? weakest : -1;
}

int ClosestPair(const std::vector<RZAnaFittedBar>& bars, double sampleCount) {
    int first = -1, second = -1;
    // Pairs 20 or more samples apart do not count, and only the closest pair is examined further.
    double closest = 20.0;
    for (std::size_t i = 0; i < bars.size(); ++i)
        for (std::size_t j = i + 1; j < bars.size(); ++j) {
            const double distance = std::fabs(bars[i].position - bars[j].position);
            if (distance < closest) {
                closest = distance;
                first = static_cast<int>(i);
                second = static_cast<int>(j);
            }
        }
    if (first < 0)
        return -1;
    const RZAnaFittedBar& a = bars[first];
    const RZAnaFittedBar& b = bars[second];
    const int weaker = a.amplitude < b.amplitude ? first : second;
    const bool bothBefore = a.position < -1.0 && b.position < -1.0;
    const bool bothAfter = a.position > sampleCount - 1.0 && b.position > sampleCount - 1.0;
    // Two bars beyond the same end lose the weaker one whatever their ratio. Elsewhere a bar goes
    // only if the other is over 100 times stronger: 5 against 600 removes the 5, 5 against 400
    // removes neither.
    if (bothBefore || bothAfter)
        return weaker;
    if (a.amplitude * 100.0 < b.amplitude)
        return first;
    if (b.amplitude * 100.0 < a.amplitude)
        return second;
    return -1;
}

int Crowded(const std::vector<RZAnaFittedBar>& bars, double sampleCount, double minimumDistance) {
    std::vector<int> largest;
    // Each bar in turn is the centre of a group that includes itself, so a size below 2 means no
    // crowding. On equal sizes the earlier group stays.
    for (const RZAnaFittedBar& centre : bars) {
        std::vector<int> group;
        for (std::size_t j = 0; j < bars.size(); ++j)
            if (std::fabs(bars[j].position - centre.position) < minimumDistance)
                group.push_back(static_cast<int>(j));
        if (group.size() > largest.size())
            largest = group;
    }
    if (largest.size() < 2)
        return -1;
    // A group member outside the samples goes first, even if it is not the weakest.
    for (const int i : largest)
        if (Outside(bars[i].position, sampleCount))
            return i;
    int weakest = -1;
    double smallest = 1000000.0;
    for (const int i : largest)
        if (bars[i].amplitude < smallest) {
            smallest = bars[i].amplitude;
            weakest = i;
        }
    return weakest;
}

int MostCutBack(const std::vector<RZAnaFittedBar>& bars) {
    const int most = Extreme(bars, [](const auto& l, const auto& r) { return l.cutBacks > r.cutBacks; });
    return most >= 0 && bars[most].cutBacks > 200 ? most : -1;
}

int Select(const std::vector<RZAnaFittedBar>& bars, double sampleCount, double channelThreshold,
           double minimumDistance) {
    // The list evaluates all six rules before the loop starts; their order decides only which
    // answer wins.
    for (const int found :
         {FarOutside(bars, sampleCount), OutOfLimits(bars), Weakest(bars, channelThreshold),
          ClosestPair(bars, sampleCount), Crowded(bars, sampleCount, minimumDistance), MostCutBack(bars)})
        if (found >= 0)
            return found;
    return -1;
}

} // namespace MIREL::RZAnaBarPruning
