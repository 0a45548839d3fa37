/*
 * Stores a matrix row by row in one vector and offers the transpose and the products with a matrix
 * or a vector. Products are built in a local object and moved into the result at the end, so the
 * result may be one of the operands and need not have the right size beforehand.
 */
#pragma once

#include "rebar/analysis/RZAnaVector.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace MIREL {

// A zero-filled matrix whose rows lie one after another in one buffer.
template <typename T> class RZAnaMatrix {
public:
    RZAnaMatrix() = default;
    // The cast makes the product 64 bits wide where std::size_t is, so large sizes do not wrap at
    // 32 bits.
    RZAnaMatrix(std::uint32_t rows, std::uint32_t columns)
        : rows_(rows), columns_(columns), values_(static_cast<std::size_t>(rows) * columns, T{}) {}

    std::uint32_t rows() const { return rows_; }
    std::uint32_t columns() const { return columns_; }
    // Gives a pointer to the row's first element, so m[i][j] works; neither index is checked.
    // Assigning to the matrix can leave such a pointer dangling.
    T* operator[](std::size_t row) { return values_.data() + row * columns_; }
    const T* operator[](std::size_t row) const { return values_.data() + row * columns_; }

    RZAnaMatrix transposed() const {
        RZAnaMatrix result(columns_, rows_);
        for (std::uint32_t i = 0; i < rows_; ++i)
            for (std::uint32_t j = 0; j < columns_; ++j)
                result[j][i] = (*this)[i][j];
        return result;
    }

    // False on a size mismatch, leaving result as it was.
    bool multiply(const RZAnaMatrix& right, RZAnaMatrix& result) const {
        if (columns_ != right.rows_)
            return false;
        RZAnaMatrix product(rows_, right.columns_);
        for (std::uint32_t i = 0; i < rows_; ++i)
            for (std::uint32_t k = 0; k < columns_; ++k) {
                // Adding whole rows of right, scaled by a, walks all three buffers in memory
                // order.
                const T a = (*this)[i][k];
                const T* row = right[k];
                T* out = product[i];
                for (std::uint32_t j = 0; j < right.columns_; ++j)
                    out[j] += a * row[j];
            }
        result = std::move(product);
        return true;
    }
    bool multiply(const RZAnaVector<T>& right, RZAnaVector<T>& result) const {
        if (columns_ != right.size())
            return false;
        RZAnaVector<T> product(rows_);
        for (std::uint32_t i = 0; i < rows_; ++i) {
            T total{};
            for (std::uint32_t j = 0; j < columns_; ++j)
                total += (*this)[i][j] * right[j];
            product[i] = total;
        }
        result = std::move(product);
        return true;
    }

private:
    std::uint32_t rows_ = 0;
    std::uint32_t columns_ = 0;
    // Holds rows_ * columns_ elements. A matrix that has been moved from keeps its two counts but
    // loses these values, so assign to it before using it again.
    std::vector<T> values_;
};

} // namespace MIREL
