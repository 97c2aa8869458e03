/*
 * Keeps a free flag and an index for each of the one to three components of a transformation
 * parameter group. It also builds the translation, orientation and scale groups with every value
 * set to zero. A component outside 0 to count-1 is ignored by the setters and gives 0 or -1 from
 * the getters.
 */
#include "tparametergroup.h"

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

// The count is clamped to 1 to 3, so 0 becomes 1 and 5 becomes 3.
TParameterGroup::TParameterGroup(int count) : fCount(count < 1 ? 1 : (count > 3 ? 3 : count)) {}

int TParameterGroup::IsFree(int component) const {
    return component >= 0 && component < fCount ? fFree[component] : 0;
}

void TParameterGroup::SetFree(int component, int flag) {
    if (component >= 0 && component < fCount) {
        fFree[component] = flag;
    }
}

int TParameterGroup::GetIndex(int component) const {
    // -1 stands for a component outside the group.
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

// Any component other than 0 or 1 selects the third angle; for instance, 5 gives fThird.
TAngle& TOrientationParameters::Component(TAngleTriple& triple, int component) {
    return component == 0 ? triple.fFirst : (component == 1 ? triple.fSecond : triple.fThird);
}

const TAngle& TOrientationParameters::Component(const TAngleTriple& triple, int component) {
    return component == 0 ? triple.fFirst : (component == 1 ? triple.fSecond : triple.fThird);
}

TScaleParameter::TScaleParameter()
    : TParameterGroup(1), fAPriori(0.0), fSecond(0.0), fCurrent(0.0), fIncrement(0.0),
      fStandardDeviation(0.0) {}

} // namespace kelvo
