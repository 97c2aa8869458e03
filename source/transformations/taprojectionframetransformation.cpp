#include "transformations/taprojectionframetransformation.h"

#include <cmath>

#include "frames/tamodifiedlocalastronomicalrf.h"
#include "frames/treferenceellipsoid.h"

namespace kelvo {

void TAProjectionFrameTransformation::SetReferences(TVReferenceFrame* source,
                                                    TVReferenceFrame* target,
                                                    TAModifiedLocalAstronomicalRF* localFrame,
                                                    const TReferenceEllipsoid* ellipsoid) {
    fSource = source;
    fTarget = target;
    fLocalFrame = localFrame;
    fEllipsoid = ellipsoid;
    fReady =
        source != nullptr && target != nullptr && localFrame != nullptr && ellipsoid != nullptr;
    if (!fReady) {
        return;
    }
    TFreeVector vector(0);
    localFrame->GetFrameVector(vector);
    fX0 = vector.GetComponent(0);
    fY0 = vector.GetComponent(1);
    fZ0 = vector.GetComponent(2);
    TSpatialPosition origin(nullptr);
    localFrame->GetOrigin(origin);
    TPositionVector geodetic(1);
    origin.ToVector(geodetic, 1);
    fPhi0 = geodetic.GetComponent(0);
    fH0 = geodetic.GetComponent(2);
    TSpatialOrientation orientation(nullptr);
    localFrame->GetFrameOrientation(orientation);
    fKappa = orientation.GetVector().ExtractAngles(0).fThird.GetRadians();
    fPrimeVerticalRadius = ellipsoid->PrimeVerticalRadius(fPhi0);
    fSecondEccentricitySquared = ellipsoid->GetSecondEccentricitySquared();
    fCosPhi0 = std::cos(fPhi0);
}

void TAProjectionFrameTransformation::PlaneOffsets(double x, double y, double& dx, double& dy,
                                                   double& d) const {
    dx = x - fX0;
    dy = y - fY0;
    d = std::sqrt(dx * dx + dy * dy);
}

double TAProjectionFrameTransformation::NormalSectionRadius(double dx, double dy) const {
    const double alpha = fKappa + std::atan2(dx, dy);
    const double c = fCosPhi0 * std::cos(alpha);
    return fPrimeVerticalRadius / (1.0 + fSecondEccentricitySquared * c * c);
}

} // namespace kelvo
