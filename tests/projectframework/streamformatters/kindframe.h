#ifndef KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_KINDFRAME_H
#define KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_KINDFRAME_H

#include <string>

#include "frames/tvreferenceframe.h"
#include "numeric/tangle.h"
#include "numeric/tfreevector.h"
#include "numeric/tpositionvector.h"
#include "numeric/trotationmatrix.h"
#include "points/tspatialorientation.h"
#include "points/tspatialposition.h"
#include "points/tspatialvector.h"

namespace kelvo::testing {

// A stand-in frame for the text format tests: it stores a position vector of any coordinate
// kind as it is and gives it back only in that same kind (any other kind gives an empty
// value). Its id and registration are chosen by the test.
class TKindFrame : public TVReferenceFrame {
public:
    explicit TKindFrame(int id = 16, bool registered = false) : fId(id), fRegistered(registered) {}

    std::string GetName() const override { return "kind frame"; }
    int GetId() const override { return fId; }
    bool IsRegistered() const override { return fRegistered; }

    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int kind) const override {
        const TPositionVector& stored = attribute.GetVector();
        out = stored.GetCoordSysId() == kind ? stored : TPositionVector(0);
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
    int fId;
    bool fRegistered;
};

} // namespace kelvo::testing

#endif
