#ifndef KELVO_TRANSFORMATIONS_TMLA2GCTRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TMLA2GCTRANSFORMATION_H

#include "transformations/taaffinerefframetransformation.h"

namespace kelvo {

class TAGeoidModel;
class TAModifiedLocalAstronomicalRF;

// Modified local astronomical frame M to its geodetic base frame C (geocentric X, Y, Z): the
// chain
//   T(X0, Y0, Z0) o Rz(pi - lambda0) o Ry(pi/2 - phi0) o Rz(pi/2)
//     o W o Rz(a3) o Ry(-a2) o Rx(a1) o W o R_M o T(-v_M)
// with the Cartesian coordinates of M's origin, its latitude and longitude on the geoid
// model's ellipsoid, M's axis angles, orientation R_M and free vector v_M (which enters
// negated: M's coordinates are offset by it). The source frame must be a
// TAModifiedLocalAstronomicalRF; the geoid (non-owning) must be set and have an ellipsoid.
class TMLA2GCTransformation : public TAAffineRefFrameTransformation {
public:
    TMLA2GCTransformation(TAModifiedLocalAstronomicalRF* frame, TAGeoidModel* geoid);

    bool IsReady() const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TGC2MLATransformation with the same frames and geoid.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    TAGeoidModel* GetGeoid() const { return fGeoid; }
    void SetGeoid(TAGeoidModel* geoid);

    static std::unique_ptr<TCompositeAffTransform> BuildChain(TAModifiedLocalAstronomicalRF& frame,
                                                              const TAGeoidModel& geoid);

protected:
    void Rebuild() override;

private:
    TAGeoidModel* fGeoid;
};

// The inverse: from the base frame of M into M (the same chain, inverted). The target frame
// must be a TAModifiedLocalAstronomicalRF.
class TGC2MLATransformation : public TAAffineRefFrameTransformation {
public:
    TGC2MLATransformation(TAModifiedLocalAstronomicalRF* frame, TAGeoidModel* geoid);

    bool IsReady() const override;
    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TMLA2GCTransformation with the same frames and geoid.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    TAGeoidModel* GetGeoid() const { return fGeoid; }
    void SetGeoid(TAGeoidModel* geoid);

protected:
    void Rebuild() override;

private:
    TAGeoidModel* fGeoid;
};

} // namespace kelvo

#endif
