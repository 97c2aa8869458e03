#ifndef KELVO_TRANSFORMATIONS_TLA2LGTRANSFORMATION_H
#define KELVO_TRANSFORMATIONS_TLA2LGTRANSFORMATION_H

#include "transformations/taaffinerefframetransformation.h"

namespace kelvo {

class TGraphLocalAstronomicalRF;

// Local astronomical frame A to the local geodetic frame it rests on: the chain
//   W o Rz(a3) o Ry(-a2) o Rx(a1) o W o R_A o T(v_A)
// with A's axis angles a1, a2, a3 about X, Y, Z, its orientation R_A and free vector v_A, W the
// exchange of the first two axes. The source frame must be a TGraphLocalAstronomicalRF.
class TLA2LGTransformation : public TAAffineRefFrameTransformation {
public:
    explicit TLA2LGTransformation(TGraphLocalAstronomicalRF* astronomicalFrame);

    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TLG2LATransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

    static std::unique_ptr<TCompositeAffTransform> BuildChain(TGraphLocalAstronomicalRF& frame);

protected:
    void Rebuild() override;
};

// The inverse: from the local geodetic frame of A into A. The target frame must be a
// TGraphLocalAstronomicalRF.
class TLG2LATransformation : public TAAffineRefFrameTransformation {
public:
    explicit TLG2LATransformation(TGraphLocalAstronomicalRF* astronomicalFrame);

    std::unique_ptr<TARefFrameTransformation> Clone() const override;
    // A TLA2LGTransformation of the same frame.
    std::unique_ptr<TARefFrameTransformation> CreateInverse() const override;

protected:
    void Rebuild() override;
};

} // namespace kelvo

#endif
