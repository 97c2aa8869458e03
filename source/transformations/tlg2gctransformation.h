#ifndef KELVO_TRANSFORMATIONS_TLG2GCTRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TLG2GCTRANSFORMATION_H

#include "transformations/taaffinerefframetransformation.h"

namespace kelvo {

class TModifiedLocalGeodeticRF;

// Local geodetic frame L (east, north, up at L's origin, metres) to its geodetic base frame
// (geocentric X, Y, Z): the chain
//   T(X0, Y0, Z0) o Rz(pi - lambda0) o Ry(pi/2 - phi0) o Rz(pi/2) o R_L o T(v_L)
// with the origin's Cartesian coordinates, latitude and longitude, L's orientation R_L and
// free vector v_L. The source frame must be a TModifiedLocalGeodeticRF; otherwise no chain is
// built and the transformation changes nothing.
class TLG2GCTransformation : public TAAffineRefFrameTransformation {
public:
    explicit TLG2GCTransformation(TModifiedLocalGeodeticRF* localFrame);

    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TGC2LGTransformation of the same local frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    // The chain of a local geodetic frame, as above.
    static std::unique_ptr<TCompositeAffTransform> BuildChain(TModifiedLocalGeodeticRF& frame);

protected:
    void Rebuild() override;
};

// The inverse of TLG2GCTransformation: from the base frame of L into L (the same chain,
// inverted). The target frame must be a TModifiedLocalGeodeticRF.
class TGC2LGTransformation : public TAAffineRefFrameTransformation {
public:
    explicit TGC2LGTransformation(TModifiedLocalGeodeticRF* localFrame);

    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TLG2GCTransformation of the same local frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

protected:
    void Rebuild() override;
};

} // namespace kelvo

#endif
