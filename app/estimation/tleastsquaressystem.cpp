/*
 * Holds the buffers of a linearised least-squares system and adds into them. SetUp sizes or zeroes
 * A, the diagonal weights P and the misclosures w, and the AddTo methods then add values one
 * element at a time, refusing indices out of range. B is sized 0 x 0 here and never grown, so
 * every AddToB call fails.
 */
#include "estimation/tleastsquaressystem.h"

namespace kelvo {

TLeastSquaresSystem::TLeastSquaresSystem() {
    fA.Resize(0, 0);
    fB.Resize(0, 0);
}

void TLeastSquaresSystem::SetUp(int u, int n, int secondCount, int mode) {
    u = u < 0 ? 0 : u;
    n = n < 0 ? 0 : n;
    // When both counts and A's shape match the last set-up, the buffers are zeroed in place; any
    // change in shape resizes all three instead.
    if (u == fParameterCount && n == fRowCount && fA.GetRows() == n && fA.GetCols() == u) {
        fA.Fill(0.0);
        fP.Fill(0.0);
        fW.Fill(0.0);
    } else {
        fA.Resize(n, u);
        fP.Resize(n);
        fW.Resize(n);
    }
    fA.SetDefined(1);
    fP.SetDefined(1);
    fW.SetDefined(1);
    fParameterCount = u;
    fRowCount = n;
    fSecondCount = secondCount;
    fMode = mode;
}

bool TLeastSquaresSystem::AddToA(int row, int col, double value) {
    if (row < 0 || row >= fA.GetRows() || col < 0 || col >= fA.GetCols()) {
        return false;
    }
    fA.ElementRef(row, col) += value;
    return true;
}

bool TLeastSquaresSystem::AddToB(int row, int col, double value) {
    if (row < 0 || row >= fB.GetRows() || col < 0 || col >= fB.GetCols()) {
        return false;
    }
    fB.ElementRef(row, col) += value;
    return true;
}

bool TLeastSquaresSystem::AddToW(int row, double value) {
    if (row < 0 || row >= fW.GetSize()) {
        return false;
    }
    fW.ElementRef(row) += value;
    return true;
}

bool TLeastSquaresSystem::AddToP(int row, int col, double value) {
    // Only the diagonal is stored, so row indexes fP directly and an off-diagonal col is refused.
    if (row != col || row < 0 || row >= fP.GetSize()) {
        return false;
    }
    fP.ElementRef(row) += value;
    return true;
}

} // namespace kelvo
