#ifndef KELVO_APP_ESTIMATION_TLEASTSQUARESSOLVER_H
#define KELVO_APP_ESTIMATION_TLEASTSQUARESSOLVER_H

#include <string>

#include "numeric/tmatrix.h"

namespace kelvo {

class TLeastSquaresResult;
class TLeastSquaresSystem;

// Solves the least-squares system A dx + w = v, weights P, by the normal equations
// N dx = -A^T P w with N = A^T P A, and forms the residuals v = A dx + w.
//
// N and A^T P w are formed straight from A, the diagonal of P and w, without the n x n
// weight matrix: O(n u^2) time and no storage beyond N. Each element sums the products
// (A(k, i) P(k, k)) A(k, j) (and (A(k, i) P(k, k)) w(k)) over the rows k in rising order.
// These are the very products of the dense A^T P A; the dense product may add them in
// another order, so both agree within rounding (a few units in the last place of the
// largest sum), not bit for bit. N is exactly symmetric.
//
// The solver keeps N between calls of the same solver; it is made for one iteration.
class TLeastSquaresSolver {
public:
    TLeastSquaresSolver();
    TLeastSquaresSolver(const TLeastSquaresSolver&) = delete;
    TLeastSquaresSolver& operator=(const TLeastSquaresSolver&) = delete;
    virtual ~TLeastSquaresSolver() = default;

    // Unit-weight normal equations: forms N and r = (A^T P w) x (-1.0), solves N dx = r with
    // TMatrix::Solve and writes dx into the result; when N can be inverted, Q = N^-1 too.
    // True when dx was found. False when N cannot be solved (singular: the common points
    // coincide or lie on one line, or phi = +-100 gon with angle increments; or non-finite)
    // or the result's sizes do not match the system: the result's dx is then left as it was
    // and GetFailureText says why. The result's flag is cleared in every case;
    // ComputeResiduals sets it.
    virtual bool SolveNormalEquations(const TLeastSquaresSystem& system,
                                      TLeastSquaresResult& result);
    // The same for normal equations formed elsewhere (for instance from the sums of the
    // observations, TPointPairRowBuilder::FormNormalEquations): N (u x u) and A^T P w (u
    // elements), taken over as they are. False also when their sizes do not match the
    // result's.
    virtual bool SolveNormalEquations(const TMatrix& normal, const TColumnVector& atpw,
                                      TLeastSquaresResult& result);

    // v = A dx + w, each element summed over j in rising order and w added last, and the
    // variance factor v^T P v / (n - u) when n > u. The flag becomes 1 when this solver
    // also filled Q for the same dx, so that Q and the factor belong together. False, with
    // nothing changed, when the sizes do not match.
    virtual bool ComputeResiduals(const TLeastSquaresSystem& system, TLeastSquaresResult& result);

    // N = A^T P A of the last solve (u x u); 0 x 0 before the first.
    const TMatrix& GetNormalMatrix() const { return fN; }
    // -A^T P w of the last solve (u elements).
    const TColumnVector& GetRightHandSide() const { return fR; }
    // Why the last solve failed: the matrix's failure lines, or a size mismatch; empty when
    // nothing failed.
    const std::string& GetFailureText() const { return fFailure; }

private:
    // The start of a solve: no failure, no cofactors, the result's flag 0 and variance factor
    // 0.0. False, with the failure text, unless the sizes match.
    bool Begin(bool sizesMatch, TLeastSquaresResult& result);
    // Solves fN dx = fR into the result, and Q = fN^-1 when it can be inverted. When fN is
    // too ill-conditioned to solve as it stands, solves it again with its rows and columns
    // scaled to a unit diagonal (SolveEquilibrated).
    bool Solve(TLeastSquaresResult& result);
    // The solve of an equilibrated copy of fN, for normal equations whose unknowns differ so
    // much in scale (angles against translations over very large coordinates) that their
    // condition alone fails the singularity test. Clears the failure text when it succeeds;
    // false, with the text left, when the copy is singular too.
    bool SolveEquilibrated(TLeastSquaresResult& result);

    TMatrix fN;
    TColumnVector fR;
    std::string fFailure;
    bool fCofactorsFilled = false;
};

} // namespace kelvo

#endif
