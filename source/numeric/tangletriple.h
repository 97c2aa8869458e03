#ifndef KELVO_NUMERIC_TANGLETRIPLE_H
#define KELVO_NUMERIC_TANGLETRIPLE_H

#include <cmath>
#include <limits>

#include "numeric/tangle.h"
#include "numeric/units.h"

namespace kelvo {

// Three rotation angles (radians) as a plain record, in the order of the rotation-matrix
// conventions: for convention 0 fFirst is omega, fSecond phi and fThird kappa. A default
// triple holds three undefined zero angles.
struct TAngleTriple {
    TAngle fFirst;
    TAngle fSecond;
    TAngle fThird;
};

// True when the middle angle of a defined triple lies outside [-pi/2, pi/2] (-100 to 100 gon)
// by more than a few units of the last place (100 gon converted to radians may land one
// unit above pi/2).
inline bool IsPhiBeyondRightAngle(const TAngleTriple& angles) {
    return angles.fSecond.IsDefined() && std::fabs(angles.fSecond.GetRadians()) - units::kPi / 2.0 >
                                             4.0 * std::numeric_limits<double>::epsilon();
}

// The triple that readers expect for a rotation of convention 0, R = R3(kappa) R2(phi)
// R1(omega): the one with phi in [-pi/2, pi/2]. Every rotation has two triples, (omega, phi,
// kappa) and (omega + pi, pi - phi, kappa + pi) (phi taken to the same side of 0), which give
// the same matrix; an iteration that ends near phi = +-pi/2 may settle on either. A triple
// with phi within that range, or with an undefined angle, is returned as it is.
inline TAngleTriple WithPhiWithinRightAngle(const TAngleTriple& angles) {
    if (!IsPhiBeyondRightAngle(angles) || !angles.fFirst.IsDefined() ||
        !angles.fThird.IsDefined()) {
        return angles;
    }
    const double phi = angles.fSecond.GetRadians();
    return TAngleTriple{TAngle(angles.fFirst.GetRadians() + units::kPi),
                        TAngle((phi > 0.0 ? units::kPi : -units::kPi) - phi),
                        TAngle(angles.fThird.GetRadians() + units::kPi)};
}

} // namespace kelvo

#endif
