#ifndef KELVO_TESTS_TRANSFORMATIONS_TTESTFRAME_H
#define KELVO_TESTS_TRANSFORMATIONS_TTESTFRAME_H

#include "common/stubframe.h"

namespace kelvo {
namespace testing_support {

// A test double of a reference frame that stores every value as it is, in coordinate kind 0:
// the Get operations copy the attribute's stored value out, the Set operations store the
// given value. It counts the calls, so that a test can see whether a value was written back.
class TKindZeroFrame : public testing::TStubFrame {
public:
    TKindZeroFrame() : TStubFrame("TestKindZero", -1) {}

    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int kind) const override {
        ++fGets;
        fLastKind = kind;
        attribute.GetVector(out);
    }
    void GetOrientationMatrix(TRotationMatrix& out, const TSpatialOrientation& attribute,
                              int kind) const override {
        ++fGets;
        fLastKind = kind;
        attribute.GetVector(out);
    }
    void GetFreeVector(TFreeVector& out, const TSpatialVector& attribute, int kind) const override {
        ++fGets;
        fLastKind = kind;
        attribute.GetVector(out);
    }
    void SetPositionVector(TSpatialPosition& attribute,
                           const TPositionVector& vector) const override {
        ++fSets;
        attribute.SetVector(vector);
    }
    void SetOrientationMatrix(TSpatialOrientation& attribute,
                              const TRotationMatrix& matrix) const override {
        ++fSets;
        attribute.SetVector(matrix);
    }
    void SetFreeVector(TSpatialVector& attribute, const TFreeVector& vector) const override {
        ++fSets;
        attribute.SetVector(vector);
    }

    int GetCount() const { return fGets; }
    int SetCount() const { return fSets; }
    int LastKind() const { return fLastKind; }

private:
    mutable int fGets = 0;
    mutable int fSets = 0;
    mutable int fLastKind = -1;
};

} // namespace testing_support
} // namespace kelvo

#endif
