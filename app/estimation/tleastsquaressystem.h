#ifndef KELVO_APP_ESTIMATION_TLEASTSQUARESSYSTEM_H
#define KELVO_APP_ESTIMATION_TLEASTSQUARESSYSTEM_H

#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

namespace kelvo {

// The linearised least-squares system A dx + w = v with weights P, filled row by row by the
// design builder: u parameters, n rows (three per active point pair).
//
// Storage is linear in n: A is a dense n x u matrix, w a vector of n misclosures, and the
// weight matrix P is held as its diagonal only (n weights), since the observations are
// uncorrelated. The n x n matrix B of a second, condition-equation form is not used by this
// program and is not allocated: it stays 0 x 0. Indices start at 0.
//
// The program uses one form only (SetUp with mode 0, the unit-weight normal equations of
// TLeastSquaresSolver); no second form is provided.
class TLeastSquaresSystem {
public:
    // Everything empty, all counts 0.
    TLeastSquaresSystem();
    TLeastSquaresSystem(const TLeastSquaresSystem&) = default;
    TLeastSquaresSystem& operator=(const TLeastSquaresSystem&) = default;
    virtual ~TLeastSquaresSystem() = default;

    // u parameters, n rows, a second row count and a mode value (stored only). When u and n
    // are those of the previous set-up, A, P and w are set to zero in place; otherwise they
    // are made anew: A n x u, P n weights and w n misclosures, all 0.0 and defined. Negative
    // counts count as 0.
    virtual void SetUp(int u, int n, int secondCount, int mode);

    // Each adds the value to the element and returns true; an index outside the matrix or
    // vector is ignored (false, nothing changed).
    virtual bool AddToA(int row, int col, double value);
    // B is never allocated: every index lies outside it (false).
    virtual bool AddToB(int row, int col, double value);
    virtual bool AddToW(int row, double value);
    // Weights of uncorrelated observations: only the diagonal (row == col) is stored. An
    // off-diagonal element is refused like an index outside the matrix (false, nothing
    // changed); nothing in the program adds one, and the dense form would give other results
    // only if a non-zero one were added.
    virtual bool AddToP(int row, int col, double value);

    virtual int GetParameterCount() const { return fParameterCount; }
    virtual int GetSecondCount() const { return fSecondCount; }
    virtual int GetRowCount() const { return fRowCount; }
    virtual int GetMode() const { return fMode; }
    // A: n x u.
    virtual const TMatrix& GetA() const { return fA; }
    // B: always 0 x 0 (see above).
    virtual const TMatrix& GetB() const { return fB; }
    // The diagonal of P: n weights; P(i, i) is element i, every other element of P is 0.
    virtual const TColumnVector& GetP() const { return fP; }
    // w: n misclosures (model value minus observation), metres.
    virtual const TColumnVector& GetW() const { return fW; }

private:
    int fParameterCount = 0;
    int fSecondCount = 0;
    int fRowCount = 0;
    int fMode = 0;
    TMatrix fA;
    TMatrix fB;
    TColumnVector fP;
    TColumnVector fW;
};

} // namespace kelvo

#endif
