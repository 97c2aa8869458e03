/*
 * Builds an empty result whose sizes are clamped at zero, with Q marked defined although it holds
 * zeros and the flag left at 0.
 */
#include "estimation/tleastsquaresresult.h"

namespace kelvo {

TLeastSquaresResult::TLeastSquaresResult(int u, int n, int secondCount)
    : fDx(u < 0 ? 0 : u), fV(n < 0 ? 0 : n), fSecondCount(secondCount) {
    u = u < 0 ? 0 : u;
    fQ.Resize(u, u);
    fQ.SetDefined(1);
}

} // namespace kelvo
