#pragma once

#include "rebar/analysis/RZAnaMatrix.h"
#include "rebar/analysis/RZAnaVector.h"

namespace MIREL {

// What the full-pivoting solver answers.
enum RZAnaSolveStatus : int {
    kSolved = 1, // a singular but consistent system has its free unknowns at 0
    kWrongSizes = -1,
    kInconsistent = -3,
};

// Solves a·x = b by Gaussian elimination with full pivoting. On a failure x is
// a one-element vector.
int SolveFullPivot(const RZAnaMatrix<double>& a, const RZAnaVector<double>& b, RZAnaVector<double>& x);

// Inverts a square matrix by Gauss-Jordan elimination with partial pivoting;
// false when a pivot is below the smallest normal double.
bool InvertGaussJordan(const RZAnaMatrix<double>& a, RZAnaMatrix<double>& inverse);

} // namespace MIREL
