#ifndef KELVO_APP_ESTIMATION_TLEASTSQUARESRESULT_H
#define KELVO_APP_ESTIMATION_TLEASTSQUARESRESULT_H

#include "numeric/tcolumnvector.h"
#include "numeric/tmatrix.h"

namespace kelvo {

// What one estimation cycle produces, for u parameters and n rows: the increments dx (u; in
// the parameters' units: radians, metres, bare number), the residuals v (n, metres), the
// cofactor matrix Q = N^-1 of the parameters (u x u) and the variance factor
// s0^2 = v^T P v / (n - u) (square metres). Q and the variance factor belong together: the
// flag is 1 when the solver has filled both for the last iteration and 0 otherwise (Q is
// then zero and the factor 0.0).
//
// Element access does not check indices: they must lie in the sizes above.
class TLeastSquaresResult {
public:
    // dx u zeros, v n zeros, Q u x u zeros, variance factor 0.0, flag 0. Negative sizes
    // count as 0. The second row count is kept for the caller only.
    TLeastSquaresResult(int u, int n, int secondCount);
    TLeastSquaresResult(const TLeastSquaresResult&) = default;
    TLeastSquaresResult& operator=(const TLeastSquaresResult&) = default;
    virtual ~TLeastSquaresResult() = default;

    virtual double& Dx(int i) { return fDx.ElementRef(i); }
    virtual double& V(int i) { return fV.ElementRef(i); }
    virtual double& Q(int i, int j) { return fQ.ElementRef(i, j); }
    virtual TColumnVector& GetDx() { return fDx; }
    virtual TColumnVector& GetV() { return fV; }
    virtual TMatrix& GetQ() { return fQ; }
    virtual unsigned char GetFlag() const { return fFlag; }
    virtual double GetVarianceFactor() const { return fVarianceFactor; }
    virtual void SetVarianceFactor(double value) { fVarianceFactor = value; }
    virtual void SetFlag(unsigned char flag) { fFlag = flag; }

    const TColumnVector& GetDx() const { return fDx; }
    const TColumnVector& GetV() const { return fV; }
    const TMatrix& GetQ() const { return fQ; }
    int GetSecondCount() const { return fSecondCount; }

private:
    TColumnVector fDx;
    TColumnVector fV;
    TMatrix fQ;
    double fVarianceFactor = 0.0;
    unsigned char fFlag = 0;
    int fSecondCount = 0;
};

} // namespace kelvo

#endif
