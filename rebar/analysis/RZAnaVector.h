/*
 * Holds a std::vector behind 32-bit counts and adds the small numeric toolkit of the signal code:
 * statistics, products and elementwise arithmetic. Arithmetic leaves its operands alone and
 * returns a new vector of the same element type, going through one private helper for pairs of
 * vectors and one for scalars. The statistics answer in double, except sum(), which stays in T.
 */
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <vector>

namespace MIREL {

// The analysis library's vector: a count and an owned buffer, zero-filled on
// construction. Its operations answer empty or mismatched input with the
// sentinels the analysis code tests for, never with an exception of their own.
template <typename T> class RZAnaVector {
public:
    RZAnaVector() = default;
    explicit RZAnaVector(std::uint32_t count) : values_(count, T{}) {}
    RZAnaVector(const T* source, std::uint32_t count) : values_(source, source + count) {}
    RZAnaVector(std::initializer_list<T> values) : values_(values) {}

    std::uint32_t size() const { return static_cast<std::uint32_t>(values_.size()); }
    bool empty() const { return values_.empty(); }
    // No bounds check: the caller keeps i below size().
    T& operator[](std::size_t i) { return values_[i]; }
    const T& operator[](std::size_t i) const { return values_[i]; }
    T* data() { return values_.data(); }
    const T* data() const { return values_.data(); }
    auto begin() { return values_.begin(); }
    auto end() { return values_.end(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }
    // Unlike std::vector::resize this keeps nothing: every element is overwritten with zero, also
    // when the vector only grows.
    void resize(std::uint32_t count) { values_.assign(count, T{}); }
    void clear() { values_.clear(); }

    // f32 vectors: FLT_MAX when empty; others: the plain sum.
    T sum() const {
        if (empty() && std::is_same_v<T, float>)
            return static_cast<T>(FLT_MAX);
        // The total is kept in T, so in 16 bits 40000 + 30000 gives 4464; mean() adds in double
        // instead.
        T total{};
        for (const T& v : values_)
            total += v;
        return total;
    }
    double minimum() const {
        return empty() ? DBL_MAX : static_cast<double>(*std::min_element(begin(), end()));
    }
    double maximum() const {
        // Empty input gives DBL_MAX here as well as in minimum(), so a test for "maximum above a
        // limit" passes on an empty vector unless empty() is asked first.
        return empty() ? DBL_MAX : static_cast<double>(*std::max_element(begin(), end()));
    }
    double maxAbs() const {
        // DBL_MIN is the smallest positive normal double, not a negative number: an empty vector
        // answers just above zero, an all-zero one exactly 0.
        double largest = empty() ? DBL_MIN : 0.0;
        for (const T& v : values_)
            largest = std::max(largest, std::fabs(static_cast<double>(v)));
        return largest;
    }
    // Mean of the two middle values for an even count; 0 when empty.
    double median() const {
        if (empty())
            return 0.0;
        // Sorts a copy, because the element order is the sample order and has to survive. For {1,
        // 9, 3, 5} the copy is 1, 3, 5, 9, half is 2, and the result is (3 + 5) / 2 = 4.
        std::vector<T> sorted(values_);
        std::sort(sorted.begin(), sorted.end());
        const std::size_t half = sorted.size() / 2;
        return sorted.size() % 2
                   ? static_cast<double>(sorted[half])
                   : 0.5 * (static_cast<double>(sorted[half - 1]) + static_cast<double>(sorted[half]));
    }
    double mean() const {
        double total = 0.0;
        for (const T& v : values_)
            total += static_cast<double>(v);
        return empty() ? 0.0 : total / static_cast<double>(values_.size());
    }
    void sortAscending() { std::sort(values_.begin(), values_.end()); }
    void eraseAt(std::size_t i) {
        // An index past the end is ignored.
        if (i < values_.size())
            values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void insertFront(T value) { values_.insert(values_.begin(), value); }
    void append(T value) { values_.push_back(value); }

    // DBL_MAX when the sizes differ.
    double dot(const RZAnaVector& other) const {
        if (other.size() != size())
            return DBL_MAX;
        double total = 0.0;
        for (std::size_t i = 0; i < values_.size(); ++i)
            total += static_cast<double>(values_[i]) * static_cast<double>(other[i]);
        return total;
    }
    // A one-element vector of the type's largest value when the sizes differ.
    RZAnaVector times(const RZAnaVector& other) const {
        return Combine(other, [](T a, T b) { return a * b; });
    }
    RZAnaVector operator-(const RZAnaVector& other) const {
        return Combine(other, [](T a, T b) { return a - b; });
    }
    RZAnaVector operator+(T scalar) const {
        return Map([&](T v) { return v + scalar; });
    }
    RZAnaVector operator-(T scalar) const {
        return Map([&](T v) { return v - scalar; });
    }
    RZAnaVector operator*(T scalar) const {
        return Map([&](T v) { return v * scalar; });
    }
    RZAnaVector operator/(T scalar) const {
        return Map([&](T v) { return v / scalar; });
    }

private:
    template <class Op> RZAnaVector Combine(const RZAnaVector& other, Op op) const {
        // The braces choose the initializer_list constructor and so make one element; parentheses
        // would let an integer T be taken as a count.
        if (other.size() != size())
            return RZAnaVector{std::numeric_limits<T>::max()};
        RZAnaVector result(size());
        // The result of op is converted back to T, so unsigned elements wrap: 3 - 5 in 16 bits is
        // stored as 65534.
        for (std::size_t i = 0; i < values_.size(); ++i)
            result[i] = op(values_[i], other[i]);
        return result;
    }
    template <class Op> RZAnaVector Map(Op op) const {
        RZAnaVector result(size());
        for (std::size_t i = 0; i < values_.size(); ++i)
            result[i] = op(values_[i]);
        return result;
    }

    std::vector<T> values_;
};

} // namespace MIREL
