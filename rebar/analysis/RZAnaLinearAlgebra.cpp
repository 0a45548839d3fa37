/*
 * Solves linear systems and inverts square matrices by elimination on a working copy of the
 * matrix, so the caller's stays as it was. SolveFullPivot() picks the largest remaining element as
 * pivot and can therefore tell the rank and handle singular systems. InvertGaussJordan() searches
 * just the current column and gives up on a singular matrix. Both take a pivot below DBL_MIN as
 * zero.
 */
#include "rebar/analysis/RZAnaLinearAlgebra.h"

#include <cfloat>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace MIREL {

int SolveFullPivot(const RZAnaMatrix<double>& a, const RZAnaVector<double>& b, RZAnaVector<double>& x) {
    const std::uint32_t n = a.rows();
    if (n == 0 || a.columns() != n || b.size() != n) {
        x = RZAnaVector<double>(1);
        return kWrongSizes;
    }
    RZAnaMatrix<double> m = a;
    RZAnaVector<double> rhs = b;
    // Rows and columns are exchanged through these index lists alone; the elements of m stay in
    // place.
    std::vector<std::uint32_t> row(n), column(n);
    std::iota(row.begin(), row.end(), 0u);
    std::iota(column.begin(), column.end(), 0u);

    std::uint32_t rank = 0;
    for (; rank < n; ++rank) {
        std::uint32_t pivotRow = rank, pivotColumn = rank;
        double largest = -1.0;
        for (std::uint32_t i = rank; i < n; ++i)
            for (std::uint32_t j = rank; j < n; ++j) {
                const double v = std::fabs(m[row[i]][column[j]]);
                if (v > largest) {
                    largest = v;
                    pivotRow = i;
                    pivotColumn = j;
                }
            }
        // All that is left of the matrix counts as zero, so rank stops short of n.
        if (largest < DBL_MIN)
            break;
        std::swap(row[rank], row[pivotRow]);
        std::swap(column[rank], column[pivotColumn]);
        const double pivot = m[row[rank]][column[rank]];
        for (std::uint32_t i = rank + 1; i < n; ++i) {
            const double factor = m[row[i]][column[rank]] / pivot;
            if (factor == 0.0)
                continue;
            for (std::uint32_t j = rank; j < n; ++j)
                m[row[i]][column[j]] -= factor * m[row[rank]][column[j]];
            rhs[row[i]] -= factor * rhs[row[rank]];
        }
    }
    // Rows past the rank now read 0 = rhs. For x + y = 2 and 2x + 2y = 4 the leftover is 2 - 0.5 *
    // 4 = 0 and the answer is x = 2, y = 0; with 3 in place of 2 it is 1, which no x can meet.
    for (std::uint32_t i = rank; i < n; ++i)
        if (std::fabs(rhs[row[i]]) >= DBL_MIN) {
            x = RZAnaVector<double>(1);
            return kInconsistent;
        }

    RZAnaVector<double> solution(n); // the unknowns past the rank stay 0
    for (std::uint32_t i = rank; i-- > 0;) {
        double total = rhs[row[i]];
        for (std::uint32_t j = i + 1; j < rank; ++j)
            total -= m[row[i]][column[j]] * solution[column[j]];
        // Writing through column[] puts each unknown back in its original place.
        solution[column[i]] = total / m[row[i]][column[i]];
    }
    x = std::move(solution);
    return kSolved;
}

bool InvertGaussJordan(const RZAnaMatrix<double>& a, RZAnaMatrix<double>& inverse) {
    const std::uint32_t n = a.rows();
    if (n == 0 || a.columns() != n)
        return false;
    RZAnaMatrix<double> m = a;
    RZAnaMatrix<double> result(n, n);
    for (std::uint32_t i = 0; i < n; ++i)
        result[i][i] = 1.0;
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t pivotRow = k;
        for (std::uint32_t i = k + 1; i < n; ++i)
            if (std::fabs(m[i][k]) > std::fabs(m[pivotRow][k]))
                pivotRow = i;
        // Leaves inverse untouched, as it is assigned only at the very end.
        if (std::fabs(m[pivotRow][k]) < DBL_MIN)
            return false;
        // Both matrices get the same row operations; by the time m has become the identity, result
        // is the inverse.
        if (pivotRow != k)
            for (std::uint32_t j = 0; j < n; ++j) {
                std::swap(m[k][j], m[pivotRow][j]);
                std::swap(result[k][j], result[pivotRow][j]);
            }
        // Kept in a variable because the loop divides m[k][k] itself; factor below is held for the
        // same reason.
        const double pivot = m[k][k];
        for (std::uint32_t j = 0; j < n; ++j) {
            m[k][j] /= pivot;
            result[k][j] /= pivot;
        }
        // Clears the column above the pivot as well as below, so no back substitution is needed.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (i == k || m[i][k] == 0.0)
                continue;
            const double factor = m[i][k];
            for (std::uint32_t j = 0; j < n; ++j) {
                m[i][j] -= factor * m[k][j];
                result[i][j] -= factor * result[k][j];
            }
        }
    }
    inverse = std::move(result);
    return true;
}

} // namespace MIREL
