#ifndef KELVO_TRANSFORMATIONS_TLOCALFRAMECHAIN_H
#define KELVO_TRANSFORMATIONS_TLOCALFRAMECHAIN_H

#include "numeric/tangle.h"
#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "transformations/tcompositeafftransform.h"

namespace kelvo {

// Pieces of the chains that join local frames to geocentric ones. Each appends its
// transformations to the back of the written formula, so that calling them from left to right
// builds the composite as written (the last appended piece is applied first).
namespace localframechain {

// T(X0, Y0, Z0) o Rz(pi - lambda0) o Ry(pi/2 - phi0) o Rz(pi/2): local east, north, up axes
// at an origin with geocentric coordinates (X0, Y0, Z0), latitude phi0 and longitude lambda0
// (radians) to geocentric axes.
void AppendGeocentric(TCompositeAffTransform& chain, const TPositionVector& origin, double phi0,
                      double lambda0);
// W o Rz(a3) o Ry(-a2) o Rx(a1) o W, W the exchange of the first two axes: local astronomical
// axes turned by the axis angles a1, a2, a3 (radians) to local geodetic axes.
void AppendAstronomical(TCompositeAffTransform& chain, const TAngle& a1, const TAngle& a2,
                        const TAngle& a3);
// The rotation of a frame's orientation matrix.
void AppendOrientation(TCompositeAffTransform& chain, const TRotationMatrix& orientation);
// T(v), or T(-v) when negated.
void AppendTranslation(TCompositeAffTransform& chain, const TFreeVector& vector, bool negated);

} // namespace localframechain

} // namespace kelvo

#endif
