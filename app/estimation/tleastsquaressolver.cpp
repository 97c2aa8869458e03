/*
 * Solves normal equations built from a TLeastSquaresSystem or handed in ready-made, and then forms
 * the residuals. Each overload calls Begin, which checks sizes and clears the flag, the failure
 * text and the cofactor mark. It then fills fN and fR = -A^T P w and calls Solve, which falls back
 * to SolveEquilibrated when fN cannot be solved as it stands. fCofactorsFilled carries the outcome
 * of the last solve to ComputeResiduals, which sets the flag to 1 only then. ComputeResiduals
 * should therefore follow a solve on the same solver for the same dx.
 */
#include "estimation/tleastsquaressolver.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "estimation/tleastsquaresresult.h"
#include "estimation/tleastsquaressystem.h"

namespace kelvo {

namespace {

// Element (k, j) of the row-major n x u storage.
inline double At(const double* a, int k, int j, int u) {
    // The offset is formed in size_t, so that k * u cannot overflow int for large systems.
    return a[static_cast<std::size_t>(k) * static_cast<std::size_t>(u) +
             static_cast<std::size_t>(j)];
}

} // namespace

TLeastSquaresSolver::TLeastSquaresSolver() {
    // Starts at 0 x 0, so GetNormalMatrix before any solve returns an empty matrix.
    fN.Resize(0, 0);
}

bool TLeastSquaresSolver::SolveNormalEquations(const TLeastSquaresSystem& system,
                                               TLeastSquaresResult& result) {
    const int u = system.GetParameterCount();
    const int n = system.GetRowCount();
    const TMatrix& a = system.GetA();
    const TColumnVector& p = system.GetP();
    const TColumnVector& w = system.GetW();
    if (!Begin(a.GetRows() == n && a.GetCols() == u && p.GetSize() == n && w.GetSize() == n &&
                   result.GetDx().GetSize() == u && result.GetQ().GetRows() == u,
               result)) {
        return false;
    }

    // N = A^T P A (upper triangle, then mirrored) and A^T P w, one pass over the rows: row k
    // contributes (A(k, i) p(k)) A(k, j) to N(i, j) and (A(k, i) p(k)) w(k) to element i.
    if (fN.GetRows() != u || fN.GetCols() != u) {
        fN.Resize(u, u);
    } else {
        fN.Fill(0.0);
    }
    fN.SetDefined(1);
    // fR must also start at zero, because its elements accumulate with +=.
    fR.Resize(u);
    fR.SetDefined(1);
    double* nData = fN.GetData();
    double* rData = fR.GetData();
    const double* aData = a.GetData();
    const double* pData = p.GetData();
    const double* wData = w.GetData();
    const std::size_t size = static_cast<std::size_t>(u);
    for (int k = 0; k < n; ++k) {
        const double pk = pData[k];
        const double wk = wData[k];
        // A(k, i) p(k) is computed once per row and reused for the row of N and for the right-hand
        // side: row A = (1, 2), p = 4 and w = 0.5 add 4, 8 and 16 to N(0, 0), N(0, 1) and N(1, 1),
        // and 2 and 4 to fR.
        for (int i = 0; i < u; ++i) {
            const double weighted = At(aData, k, i, u) * pk;
            double* nRow = nData + static_cast<std::size_t>(i) * size;
            for (int j = i; j < u; ++j) {
                nRow[j] += weighted * At(aData, k, j, u);
            }
            rData[i] += weighted * wk;
        }
    }
    // Only j >= i was summed, so the lower triangle is copied from the upper one, which makes N
    // exactly symmetric.
    for (int i = 0; i < u; ++i) {
        for (int j = 0; j < i; ++j) {
            nData[static_cast<std::size_t>(i) * size + static_cast<std::size_t>(j)] =
                nData[static_cast<std::size_t>(j) * size + static_cast<std::size_t>(i)];
        }
        // The negation turns A^T P w into the right-hand side of N dx = -A^T P w.
        rData[i] = rData[i] * -1.0;
    }
    return Solve(result);
}

bool TLeastSquaresSolver::SolveNormalEquations(const TMatrix& normal, const TColumnVector& atpw,
                                               TLeastSquaresResult& result) {
    const int u = normal.GetRows();
    if (!Begin(normal.GetCols() == u && atpw.GetSize() == u && result.GetDx().GetSize() == u &&
                   result.GetQ().GetRows() == u,
               result)) {
        return false;
    }
    if (fN.GetRows() != u || fN.GetCols() != u) {
        fN.Resize(u, u);
    }
    // The matrix is taken over as given, with no check of its symmetry.
    fN = normal;
    fR.Resize(u);
    fR.SetDefined(1);
    for (int i = 0; i < u; ++i) {
        fR.ElementRef(i) = atpw.GetElement(i) * -1.0;
    }
    return Solve(result);
}

// Clearing everything first means that a failed solve can never leave a flag of 1, or cofactors,
// from an earlier solve.
bool TLeastSquaresSolver::Begin(bool sizesMatch, TLeastSquaresResult& result) {
    fFailure.clear();
    fCofactorsFilled = false;
    result.SetFlag(0);
    result.SetVarianceFactor(0.0);
    if (!sizesMatch) {
        fFailure = "The least-squares result does not match the system.\n";
    }
    return sizesMatch;
}

bool TLeastSquaresSolver::Solve(TLeastSquaresResult& result) {
    // On failure, the matrix's text is kept for the caller, and SolveEquilibrated clears it only
    // if the retry succeeds.
    const TColumnVector dx = fN.Solve(fR);
    if (dx.IsUndefined()) {
        fFailure = fN.GetFailureText();
        return SolveEquilibrated(result);
    }
    // dx is written only after a successful solve, so a failed one leaves the result's dx as it
    // was.
    result.GetDx() = dx;

    // Inversion can fail even when the solve worked; Q then holds zeros and fCofactorsFilled stays
    // false, so the flag stays 0.
    const TMatrix q = fN.Inverse();
    if (q.IsDefined() != 0) {
        result.GetQ() = q;
        fCofactorsFilled = true;
    } else {
        result.GetQ().Fill(0.0);
    }
    return true;
}

bool TLeastSquaresSolver::SolveEquilibrated(TLeastSquaresResult& result) {
    // N = D M D with D = diag(sqrt(N(i, i))): M has a unit diagonal, and its condition no
    // longer holds the spread of the unknowns' units (an angle's column grows with the square
    // of the coordinates, a translation's does not). N dx = r becomes M (D dx) = D^-1 r, and
    // N^-1 = D^-1 M^-1 D^-1.
    const int u = fN.GetRows();
    std::vector<double> scale(static_cast<std::size_t>(u));
    for (int i = 0; i < u; ++i) {
        const double diagonal = fN.GetElement(i, i);
        // A zero, negative or NaN diagonal cannot be scaled; !(diagonal > 0.0) also catches NaN.
        if (!(diagonal > 0.0) || !std::isfinite(diagonal)) {
            return false; // singular in its units too: the failure text stands
        }
        scale[static_cast<std::size_t>(i)] = std::sqrt(diagonal);
    }
    const auto at = [&scale](int i) { return scale[static_cast<std::size_t>(i)]; };
    TMatrix m(u, u);
    TColumnVector r(u);
    for (int i = 0; i < u; ++i) {
        for (int j = 0; j < u; ++j) {
            // N(0, 0) = 1e12, N(1, 1) = 1 and N(0, 1) = 1e5 give D = (1e6, 1) and M(0, 1) = 1e5 /
            // 1e6 = 0.1, with a unit diagonal.
            m.ElementRef(i, j) = fN.GetElement(i, j) / (at(i) * at(j));
        }
        r.ElementRef(i) = fR.GetElement(i) / at(i);
    }
    m.SetDefined(1);
    r.SetDefined(1);
    const TColumnVector y = m.Solve(r);
    if (y.IsUndefined()) {
        return false; // singular whatever the units: the first failure text stands
    }
    TColumnVector dx(u);
    for (int i = 0; i < u; ++i) {
        // D dx = y, so each unknown is y divided by its own scale.
        dx.ElementRef(i) = y.GetElement(i) / at(i);
    }
    dx.SetDefined(1);
    result.GetDx() = dx;
    fFailure.clear();

    const TMatrix inverse = m.Inverse();
    if (inverse.IsDefined() != 0) {
        TMatrix& q = result.GetQ();
        for (int i = 0; i < u; ++i) {
            for (int j = 0; j < u; ++j) {
                // N^-1 = D^-1 M^-1 D^-1, so each element is divided by the scales of its row and
                // column.
                q.ElementRef(i, j) = inverse.GetElement(i, j) / (at(i) * at(j));
            }
        }
        q.SetDefined(1);
        fCofactorsFilled = true;
    } else {
        result.GetQ().Fill(0.0);
    }
    return true;
}

// Begin is not called here, so the flag depends on fCofactorsFilled from the last solve of this
// solver.
bool TLeastSquaresSolver::ComputeResiduals(const TLeastSquaresSystem& system,
                                           TLeastSquaresResult& result) {
    const int u = system.GetParameterCount();
    const int n = system.GetRowCount();
    const TMatrix& a = system.GetA();
    if (a.GetRows() != n || a.GetCols() != u || system.GetP().GetSize() != n ||
        system.GetW().GetSize() != n || result.GetDx().GetSize() != u ||
        result.GetV().GetSize() != n) {
        return false;
    }
    const double* aData = a.GetData();
    const double* pData = system.GetP().GetData();
    const double* wData = system.GetW().GetData();
    const double* dx = result.GetDx().GetData();
    double* v = result.GetV().GetData();
    double weightedSquares = 0.0;
    for (int k = 0; k < n; ++k) {
        double sum = 0.0;
        for (int j = 0; j < u; ++j) {
            sum += At(aData, k, j, u) * dx[j];
        }
        v[k] = sum + wData[k];
        weightedSquares += pData[k] * v[k] * v[k];
    }
    result.GetV().SetDefined(1);
    // With n = 12 rows and u = 7 unknowns the weighted squares are divided by 5; without
    // redundancy the factor is 0.0 and the flag 0.
    if (n > u) {
        result.SetVarianceFactor(weightedSquares / static_cast<double>(n - u));
        result.SetFlag(fCofactorsFilled ? 1 : 0);
    } else {
        result.SetVarianceFactor(0.0);
        result.SetFlag(0);
    }
    return true;
}

} // namespace kelvo
