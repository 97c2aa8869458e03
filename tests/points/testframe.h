#ifndef KELVO_TESTS_POINTS_TESTFRAME_H
#define KELVO_TESTS_POINTS_TESTFRAME_H

#include <string>
#include <utility>

#include "common/stubframe.h"

namespace kelvo {
namespace testing {

// A stand-in frame for the point tests: values are stored and read in coordinate kind 0 only
// (other kinds are ignored on writing and give empty values on reading, as in the Euclidean
// frames). Converting into another frame adds a fixed translation to kind-0 values, then
// moves the attribute to the target; a refusing frame finds no route and changes nothing.
class TTestFrame : public TStubFrame {
public:
    explicit TTestFrame(std::string name, double dx = 0.0, double dy = 0.0, double dz = 0.0)
        : TStubFrame(std::move(name)), fDx(dx), fDy(dy), fDz(dz) {}

    void Refuse() { fRefuses = true; }
    int GetConversionCount() const { return fConversions; }

    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int kind) const override {
        out = kind == 0 ? attribute.GetVector() : TPositionVector(0);
    }
    void GetOrientationMatrix(TRotationMatrix& out, const TSpatialOrientation& attribute,
                              int kind) const override {
        out = kind == 0 ? attribute.GetVector() : TRotationMatrix();
    }
    void GetFreeVector(TFreeVector& out, const TSpatialVector& attribute, int kind) const override {
        out = kind == 0 ? attribute.GetVector() : TFreeVector(0);
    }
    void SetPositionVector(TSpatialPosition& attribute,
                           const TPositionVector& vector) const override {
        if (vector.GetCoordSysId() == 0) {
            attribute.SetVector(vector);
        }
    }
    bool IsGraphFrame() const override { return true; }

    bool ConvertVector(TSpatialVector& attribute, TVReferenceFrame* target) override {
        ++fConversions;
        if (fRefuses) {
            return false;
        }
        // A free vector is not moved by a translation.
        attribute.SetFrame(target);
        return true;
    }
    bool ConvertPosition(TSpatialPosition& attribute, TVReferenceFrame* target) override {
        ++fConversions;
        if (fRefuses) {
            return false;
        }
        const TPositionVector& v = attribute.GetVector();
        const TPositionVector moved(v.GetComponent(0) + fDx, v.GetComponent(1) + fDy,
                                    v.GetComponent(2) + fDz, 0);
        attribute.SetFrame(target);
        attribute.SetVector(moved);
        return true;
    }

private:
    double fDx;
    double fDy;
    double fDz;
    bool fRefuses = false;
    int fConversions = 0;
};

} // namespace testing
} // namespace kelvo

#endif
