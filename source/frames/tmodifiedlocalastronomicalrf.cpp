/*
 * Builds a modified local astronomical frame at a site point and carries its attributes into other
 * frames. The constructor moves the origin into the anchor frame, reads three axis angles from the
 * geoid there, and turns the two given angles into a rotation about the third axis. Conversions
 * first apply the frame's own transformation into the anchor, made once on demand. They then
 * follow the registry's route from the anchor to the target.
 */
#include "frames/tmodifiedlocalastronomicalrf.h"

#include <cmath>

#include "frames/tageoidmodel.h"
#include "frames/tgeodeticrefframe.h"
#include "numeric/units.h"
#include "registry/trefsystemfactory.h"
#include "transformations/tmla2gctransformation.h"

namespace kelvo {

namespace {

// Overloads pick TransformPosition or TransformVector so that one ConvertFromHere template serves
// positions and free vectors alike.
bool Apply(const TVRefFrameTransformation& step, TPositionVector& vector) {
    return step.TransformPosition(vector);
}

bool Apply(const TVRefFrameTransformation& step, TFreeVector& vector) {
    return step.TransformVector(vector);
}

} // namespace

TModifiedLocalAstronomicalRF::TModifiedLocalAstronomicalRF(const std::string& name, int geoidId,
                                                           const TSpatialPosition& origin,
                                                           const TFreeVector& vector,
                                                           const TAngle& firstAngle,
                                                           const TAngle& secondAngle)
    : TAModifiedLocalAstronomicalRF(name, vector), fOrigin(origin), fOrientation(nullptr),
      fGeoidId(geoidId), fFirstAngle(firstAngle), fSecondAngle(secondAngle), fAnchor(nullptr) {
    TRefSystemFactory& registry = TRefSystemFactory::Instance();
    // Anchor frame id 15 for geoid id 6 and id 3 for every other geoid.
    fAnchor = registry.AnchorFrameById(geoidId == 6 ? 15 : 3);
    // The geoid deflections and the geodetic conversion below read the origin in anchor
    // coordinates, so it is converted first.
    if (fOrigin.GetFrame() != fAnchor) {
        fOrigin.ConvertTo(fAnchor);
    }

    const TAGeoidModel* geoid = registry.GeoidById(geoidId);
    geoid->GetDeflectionA(fAngleX, fOrigin);
    geoid->GetDeflectionB(fAngleY, fOrigin);
    geoid->GetDeflectionATanLatitude(fAngleZ, fOrigin);

    // The direction of the two angles, in "ZCS", carried into the anchor frame.
    const double a = firstAngle.GetRadians();
    const double b = secondAngle.GetRadians();
    // Frame id 0 holds the direction. With a = 0 and b = 0 the unit vector is (0, 1, 0), along its
    // second axis, and b = pi/2 gives (0, 0, 1).
    TSpatialVector direction(registry.FrameById(0));
    direction.SetVector(
        TFreeVector(std::cos(b) * std::sin(a), std::cos(b) * std::cos(a), std::sin(b), 0));
    direction.ConvertTo(fAnchor);

    // Into the local astronomical axes at the origin: R2 o W o R1 (R1 first), R1 and R2 the
    // inverted rotations to the local geodetic axes and about the axis angles, W the mirror
    // of the second axis.
    TPositionVector cartesian(0);
    fOrigin.ToVector(cartesian, 0);
    // Latitude and longitude of the origin on the geoid's ellipsoid, through the static
    // conversion, so no frame object is needed.
    const TPositionVector geodetic =
        TGeodeticRefFrame::CartesianToGeodetic(cartesian, *geoid->GetEllipsoid());
    const double phi0 = geodetic.GetComponent(0);
    const double lambda0 = geodetic.GetComponent(1);
    const TRotationMatrix r1 =
        TRotationMatrix(0, 0.0, units::kPi / 2.0 - phi0, units::kPi - lambda0).Transpose();
    const TRotationMatrix r2 =
        TRotationMatrix(0, fAngleX.GetRadians(), -fAngleY.GetRadians(), fAngleZ.GetRadians())
            .Transpose();
    TFreeVector u = r1 * direction.GetVector();
    // The mirror W flips the sign of the second component between the two rotations. Doing it
    // before R1 or after R2 would give another theta.
    u.SetComponent(1, -u.GetComponent(1));
    u = r2 * u;

    // Only the horizontal part of u counts. For example, u = (0, 1, z) gives theta = pi/2, and u =
    // (1, 0, z) gives 0.
    const double theta = std::atan2(u.GetComponent(1), u.GetComponent(0));
    fOrientation =
        TSpatialOrientation(0, TAngle(0.0), TAngle(0.0), TAngle(theta), registry.FrameById(1));
}

// Defined here, where the transformation header is included, so the unique_ptr member is destroyed
// with a complete type.
TModifiedLocalAstronomicalRF::~TModifiedLocalAstronomicalRF() = default;

TVRefFrameTransformation* TModifiedLocalAstronomicalRF::GetOwnTransformation() {
    // std::call_once makes the transformation exactly once even under concurrent calls. Later
    // calls return the same pointer.
    std::call_once(fOwnTransformationMade, [this] {
        fOwnTransformation = std::make_unique<TMLA2GCTransformation>(
            this, TRefSystemFactory::Instance().GeoidById(fGeoidId));
    });
    return fOwnTransformation.get();
}

template <class Attribute, class Vector>
bool TModifiedLocalAstronomicalRF::ConvertFromHere(Attribute& attribute, TVReferenceFrame* target) {
    if (target == nullptr) {
        return false;
    }
    // The vector is a copy, so if the own transformation refuses, the attribute keeps its frame
    // and value.
    Vector vector = attribute.GetVector();
    if (!Apply(*GetOwnTransformation(), vector)) {
        return false;
    }
    // The attribute is moved into the anchor before the route is tried, so a failed route leaves
    // it there rather than in this frame.
    attribute.SetFrame(fAnchor);
    attribute.SetVector(vector);
    if (target == fAnchor) {
        return true;
    }
    // ApplyRoute changes the vector step by step from the anchor to the target. The attribute is
    // only updated once the whole route succeeds.
    if (!ApplyRoute(fAnchor, target, vector)) {
        return false;
    }
    attribute.SetFrame(target);
    attribute.SetVector(vector);
    return true;
}

bool TModifiedLocalAstronomicalRF::ConvertVector(TSpatialVector& attribute,
                                                 TVReferenceFrame* target) {
    return ConvertFromHere<TSpatialVector, TFreeVector>(attribute, target);
}

bool TModifiedLocalAstronomicalRF::ConvertPosition(TSpatialPosition& attribute,
                                                   TVReferenceFrame* target) {
    return ConvertFromHere<TSpatialPosition, TPositionVector>(attribute, target);
}

} // namespace kelvo
