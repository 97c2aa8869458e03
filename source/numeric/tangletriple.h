#ifndef KELVO_NUMERIC_TANGLETRIPLE_H
#define KELVO_NUMERIC_TANGLETRIPLE_H

#include "numeric/tangle.h"

namespace kelvo {

// Three rotation angles (radians) as a plain record, in the order of the rotation-matrix
// conventions: for convention 0 fFirst is omega, fSecond phi and fThird kappa. A default
// triple holds three undefined zero angles.
struct TAngleTriple {
    TAngle fFirst;
    TAngle fSecond;
    TAngle fThird;
};

} // namespace kelvo

#endif
