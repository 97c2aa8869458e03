/*
 * Builds the parts of the local-to-geocentric chains by appending translations, rotations and axis
 * exchanges to a composite that the caller owns. TMLA2GCTransformation::BuildChain calls
 * AppendGeocentric, AppendAstronomical, AppendOrientation and then AppendTranslation, in the order
 * of the written formula.
 */
#include "transformations/tlocalframechain.h"

#include "numeric/units.h"
#include "transformations/treflection.h"
#include "transformations/trotation.h"
#include "transformations/ttranslation.h"

namespace kelvo::localframechain {

void AppendGeocentric(TCompositeAffTransform& chain, const TPositionVector& origin, double phi0,
                      double lambda0) {
    const double quarter = units::kPi / 2.0;
    chain.Append(TTranslation(TLength(origin.GetComponent(0)), TLength(origin.GetComponent(1)),
                              TLength(origin.GetComponent(2))));
    chain.Append(TZAxisRotation(units::kPi - lambda0));
    chain.Append(TYAxisRotation(quarter - phi0));
    chain.Append(TZAxisRotation(quarter));
}

void AppendAstronomical(TCompositeAffTransform& chain, const TAngle& a1, const TAngle& a2,
                        const TAngle& a3) {
    // Kind 4 of TReflection swaps the first two axes. The same object is appended on both sides of
    // the angle rotations because the exchange is its own inverse.
    const TReflection exchange(4);
    chain.Append(exchange);
    chain.Append(TZAxisRotation(a3.GetRadians()));
    chain.Append(TYAxisRotation(-a2.GetRadians()));
    chain.Append(TXAxisRotation(a1.GetRadians()));
    chain.Append(exchange);
}

void AppendOrientation(TCompositeAffTransform& chain, const TRotationMatrix& orientation) {
    chain.Append(TRotation(orientation));
}

void AppendTranslation(TCompositeAffTransform& chain, const TFreeVector& vector, bool negated) {
    TTranslation translation(vector);
    if (negated) {
        // Invert negates each component in the vector's own system, so T(-v) is built without
        // adding vectors across systems.
        translation.Invert();
    }
    chain.Append(translation);
}

} // namespace kelvo::localframechain
