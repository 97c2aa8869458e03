/*
 * Implements the parameter groups of the similarity transformation. A base class holds
 * per-component free flags and column indices with range-checked access. Translation, orientation
 * and scale groups start every value as a zero. The orientation group converts its current angles
 * to a matrix through TRotationMatrix and back through AnglesOfRotation, so an update can work on
 * the matrix and be stored as angles.
 */
#include "estimation/tparametergroup.h"

#include <cmath>

#include "numeric/trotationmatrix.h"

namespace kelvo {

namespace {

TAngleTriple ZeroAngles() {
    TAngleTriple triple;
    triple.fFirst = TAngle(0.0);
    triple.fSecond = TAngle(0.0);
    triple.fThird = TAngle(0.0);
    return triple;
}

TFreeVector ZeroVector() {
    return TFreeVector(0.0, 0.0, 0.0, 0);
}

} // namespace

// The count is clamped to 1 to 3 because fFree and fIndex hold three entries; for example, 5
// becomes 3 and 0 becomes 1.
TParameterGroup::TParameterGroup(int count) : fCount(count < 1 ? 1 : (count > 3 ? 3 : count)) {}

int TParameterGroup::IsFree(int component) const {
    // A component out of range reads as held (0) and never touches the fixed arrays.
    return component >= 0 && component < fCount ? fFree[component] : 0;
}

void TParameterGroup::SetFree(int component, int flag) {
    if (component >= 0 && component < fCount) {
        fFree[component] = flag;
    }
}

int TParameterGroup::GetIndex(int component) const {
    return component >= 0 && component < fCount ? fIndex[component] : -1;
}

void TParameterGroup::SetIndex(int component, int index) {
    if (component >= 0 && component < fCount) {
        fIndex[component] = index;
    }
}

TTranslationParameters::TTranslationParameters()
    : TParameterGroup(3), fAPriori(ZeroVector()), fSecond(ZeroVector()), fCurrent(ZeroVector()),
      fIncrement(ZeroVector()), fStandardDeviation(ZeroVector()) {}

TOrientationParameters::TOrientationParameters()
    : TParameterGroup(3), fAPriori(ZeroAngles()), fCurrent(ZeroAngles()), fIncrement(ZeroAngles()),
      fStandardDeviation(ZeroAngles()) {}

TAngle& TOrientationParameters::Component(TAngleTriple& triple, int component) {
    // Any component other than 0 or 1, negatives included, maps to kappa.
    return component == 0 ? triple.fFirst : (component == 1 ? triple.fSecond : triple.fThird);
}

const TAngle& TOrientationParameters::Component(const TAngleTriple& triple, int component) {
    return component == 0 ? triple.fFirst : (component == 1 ? triple.fSecond : triple.fThird);
}

void TOrientationParameters::GetCurrentRotation(double (&r)[3][3]) const {
    const TRotationMatrix rotation(0, fCurrent.fFirst.GetRadians(), fCurrent.fSecond.GetRadians(),
                                   fCurrent.fThird.GetRadians());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = rotation.GetElement(i, j);
        }
    }
}

void TOrientationParameters::SetCurrentRotation(const double (&r)[3][3]) {
    fCurrent = AnglesOfRotation(r);
}

TAngleTriple TOrientationParameters::AnglesOfRotation(const double (&r)[3][3]) {
    // When r21 and r22 are both zero (phi at +-pi/2), omega is set to 0 instead of taking atan2 of
    // signed zeros, so M equals r and kappa takes the whole turn.
    const double omega = r[2][1] == 0.0 && r[2][2] == 0.0 ? 0.0 : std::atan2(-r[2][1], r[2][2]);
    const double c = std::cos(omega);
    const double s = std::sin(omega);
    // M = r R1(omega)^T, with R1(omega) = [[1, 0, 0], [0, c, s], [0, -s, c]]: column 0 is
    // that of r, column 1 is c r_1 + s r_2, column 2 is -s r_1 + c r_2 (r_j: column j of r).
    const double m01 = c * r[0][1] + s * r[0][2];
    const double m11 = c * r[1][1] + s * r[1][2];
    const double m20 = r[2][0];
    const double m22 = -s * r[2][1] + c * r[2][2];
    TAngleTriple angles;
    angles.fFirst = TAngle(omega);
    // With omega taken this way, m22 works out to sqrt(r21^2 + r22^2). It is never negative, which
    // keeps phi in [-pi/2, pi/2].
    angles.fSecond = TAngle(std::atan2(m20, m22));
    angles.fThird = TAngle(std::atan2(m01, m11));
    return angles;
}

TScaleParameter::TScaleParameter()
    : TParameterGroup(1), fAPriori(0.0), fSecond(0.0), fCurrent(0.0), fIncrement(0.0),
      fStandardDeviation(0.0) {}

} // namespace kelvo
