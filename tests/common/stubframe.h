#ifndef KELVO_TESTS_COMMON_STUBFRAME_H
#define KELVO_TESTS_COMMON_STUBFRAME_H

#include <string>
#include <utility>

#include "frames/tvreferenceframe.h"
#include "numeric/tangle.h"
#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo::testing {

// The common ground of the tests' stand-in frames: a named frame that is no graph node, has
// no origin, angles, own transformation or base frame, stores every value as it is given and
// answers every coordinate kind with the stored value, and converts nothing. The stand-ins
// of the test folders override what their tests look at.
class TStubFrame : public TVReferenceFrame {
public:
    explicit TStubFrame(std::string name, int id = 16, bool registered = false)
        : fName(std::move(name)), fId(id), fRegistered(registered) {}

    std::string GetName() const override { return fName; }
    int GetId() const override { return fId; }
    bool IsRegistered() const override { return fRegistered; }

    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int) const override {
        out = attribute.GetVector();
    }
    void GetOrientationMatrix(TRotationMatrix& out, const TSpatialOrientation& attribute,
                              int) const override {
        out = attribute.GetVector();
    }
    void GetFreeVector(TFreeVector& out, const TSpatialVector& attribute, int) const override {
        out = attribute.GetVector();
    }
    void SetPositionVector(TSpatialPosition& attribute,
                           const TPositionVector& vector) const override {
        attribute.SetVector(vector);
    }
    void SetOrientationMatrix(TSpatialOrientation& attribute,
                              const TRotationMatrix& matrix) const override {
        attribute.SetVector(matrix);
    }
    void SetFreeVector(TSpatialVector& attribute, const TFreeVector& vector) const override {
        attribute.SetVector(vector);
    }

    TVRefFrameTransformation* GetOwnTransformation() override { return nullptr; }
    TVReferenceFrame* GetBaseFrame() override { return nullptr; }
    void GetOrigin(TSpatialPosition&) const override {}
    void GetFirstAngle(TAngle& out) const override { out = TAngle(0.0); }
    void GetSecondAngle(TAngle& out) const override { out = TAngle(0.0); }
    bool IsGraphFrame() const override { return false; }

    bool ConvertVector(TSpatialVector&, TVReferenceFrame*) override { return false; }
    bool ConvertPosition(TSpatialPosition&, TVReferenceFrame*) override { return false; }

private:
    std::string fName;
    int fId;
    bool fRegistered;
};

} // namespace kelvo::testing

#endif
