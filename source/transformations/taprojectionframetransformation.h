#ifndef KELVO_TRANSFORMATIONS_TAPROJECTIONFRAMETRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TAPROJECTIONFRAMETRANSFORMATION_H

#include "numeric/tpositionvector.h"
#include "transformations/tarefframetransformation.h"

namespace kelvo {

class TAModifiedLocalAstronomicalRF;
class TReferenceEllipsoid;

// The common part of the transformations between the plane site frames (x, y and a height,
// metres) and the local frame M beneath them ("ZCS"). Only positions are carried:
// TransformOrientation and TransformVector do nothing and return false.
//
// The quantities of M that every point needs are derived once, when the frames are set: M's
// free vector (X0, Y0, Z0), the latitude phi0 and height h0 of M's origin, the third angle
// kappa of M's orientation (convention 0), and, from the ellipsoid, the prime-vertical radius
// at phi0 and the second eccentricity squared. For a point (x, y) with dx = x - X0,
// dy = y - Y0, d = sqrt(dx^2 + dy^2) and azimuth alpha = kappa + atan2(dx, dy), the radius of
// the normal section is R_alpha = N(phi0) / (1 + e'2 (cos(phi0) cos(alpha))^2).
//
// A position whose system lacks a coordinate the formula reads (for example a Cartesian
// vector given to a plane frame's transformation) is left untouched and the result is false.
class TAProjectionFrameTransformation : public TARefFrameTransformation {
public:
    TVReferenceFrame* GetSourceFrame() const override { return fSource; }
    TVReferenceFrame* GetTargetFrame() const override { return fTarget; }

    TAModifiedLocalAstronomicalRF* GetLocalFrame() const { return fLocalFrame; }
    const TReferenceEllipsoid* GetEllipsoid() const { return fEllipsoid; }
    // All references are set and M's quantities derived.
    bool IsReady() const { return fReady; }

protected:
    TAProjectionFrameTransformation() = default;
    TAProjectionFrameTransformation(const TAProjectionFrameTransformation&) = default;

    // Sets the references (non-owning) and derives M's quantities.
    void SetReferences(TVReferenceFrame* source, TVReferenceFrame* target,
                       TAModifiedLocalAstronomicalRF* localFrame,
                       const TReferenceEllipsoid* ellipsoid);

    // Offsets of (x, y) from M's free vector, their length d and R_alpha.
    void PlaneOffsets(double x, double y, double& dx, double& dy, double& d) const;
    double NormalSectionRadius(double dx, double dy) const;

    double fX0 = 0.0;
    double fY0 = 0.0;
    double fZ0 = 0.0;
    double fPhi0 = 0.0;
    double fH0 = 0.0;
    double fKappa = 0.0;

private:
    TVReferenceFrame* fSource = nullptr;
    TVReferenceFrame* fTarget = nullptr;
    TAModifiedLocalAstronomicalRF* fLocalFrame = nullptr;
    const TReferenceEllipsoid* fEllipsoid = nullptr;
    double fPrimeVerticalRadius = 0.0;
    double fSecondEccentricitySquared = 0.0;
    double fCosPhi0 = 0.0;
    bool fReady = false;
};

} // namespace kelvo

#endif
