/*
 * Builds an observation from a pair and its two positions, with a zero residual. It keeps the
 * pair's address and the parameter-group pointers without owning them. The pair list's deque keeps
 * that address valid while more pairs are appended.
 */
#include "estimation/tpointpairobservation.h"

namespace kelvo {

TPointPairObservation::TPointPairObservation(const TPointPair& pair,
                                             const TPositionVector& newPosition,
                                             const TPositionVector& oldPosition,
                                             TOrientationParameters* orientation,
                                             TTranslationParameters* translation,
                                             TScaleParameter* scale)
    : fPair(&pair), fNewPosition(newPosition), fOldPosition(oldPosition), fOrientation(orientation),
      fTranslation(translation), fScale(scale), fResidual(0.0, 0.0, 0.0, 0) {}

} // namespace kelvo
