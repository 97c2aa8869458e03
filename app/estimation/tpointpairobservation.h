#ifndef KELVO_APP_ESTIMATION_TPOINTPAIROBSERVATION_H
#define KELVO_APP_ESTIMATION_TPOINTPAIROBSERVATION_H

#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"

namespace kelvo {

class TOrientationParameters;
class TPointPair;
class TScaleParameter;
class TTranslationParameters;

// The observation of one point pair: the new-system position X (of the active point) and the
// old-system position x (of the passive point), both in metres in the 3D Cartesian system
// (id 0), the three equations X - X_mean = m R (x - x_mean) + t they contribute while the
// observation is active, and the residual of its last estimation.
//
// The pair and the parameter groups are referred to, not owned; they belong to the pair
// list and the estimation model, which outlive the observation.
class TPointPairObservation {
public:
    // Active, row index 0, second index 0, residual (0, 0, 0) defined.
    TPointPairObservation(const TPointPair& pair, const TPositionVector& newPosition,
                          const TPositionVector& oldPosition, TOrientationParameters* orientation,
                          TTranslationParameters* translation, TScaleParameter* scale);
    TPointPairObservation(const TPointPairObservation& other) = default;
    TPointPairObservation& operator=(const TPointPairObservation& other) = default;
    virtual ~TPointPairObservation() = default;

    const TPointPair& GetPair() const { return *fPair; }
    // X: the active point's position.
    const TPositionVector& GetNewPosition() const { return fNewPosition; }
    // x: the passive point's position.
    const TPositionVector& GetOldPosition() const { return fOldPosition; }

    TOrientationParameters* GetOrientation() const { return fOrientation; }
    TTranslationParameters* GetTranslation() const { return fTranslation; }
    TScaleParameter* GetScale() const { return fScale; }

    // 1 in use, 0 rejected.
    unsigned char IsActive() const { return fActive; }
    void SetActive(unsigned char flag) { fActive = flag; }

    // The first of the observation's three rows (x, y, z equations) in the system.
    int GetRowIndex() const { return fRowIndex; }
    void SetRowIndex(int index) { fRowIndex = index; }
    // The observation's place in a list of six values per active pair (counted only).
    int GetSecondIndex() const { return fSecondIndex; }
    void SetSecondIndex(int index) { fSecondIndex = index; }

    // v = A dx + w of the observation's three rows after the last iteration in which it was
    // active, in metres: the adjusted model value minus the observed reduced position.
    const TFreeVector& GetResidual() const { return fResidual; }
    void SetResidual(const TFreeVector& residual) { fResidual = residual; }

private:
    const TPointPair* fPair;
    TPositionVector fNewPosition;
    TPositionVector fOldPosition;
    TOrientationParameters* fOrientation;
    TTranslationParameters* fTranslation;
    TScaleParameter* fScale;
    unsigned char fActive = 1;
    int fRowIndex = 0;
    int fSecondIndex = 0;
    TFreeVector fResidual;
};

} // namespace kelvo

#endif
