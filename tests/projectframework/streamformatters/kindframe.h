#ifndef KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_KINDFRAME_H
#define KELVO_TESTS_PROJECTFRAMEWORK_STREAMFORMATTERS_KINDFRAME_H

#include "common/stubframe.h"

namespace kelvo::testing {

// A stand-in frame for the text format tests: it stores a position vector of any coordinate
// kind as it is and gives it back only in that same kind (any other kind gives an empty
// value). Its id and registration are chosen by the test.
class TKindFrame : public TStubFrame {
public:
    explicit TKindFrame(int id = 16, bool registered = false)
        : TStubFrame("kind frame", id, registered) {}

    void GetPositionVector(TPositionVector& out, const TSpatialPosition& attribute,
                           int kind) const override {
        const TPositionVector& stored = attribute.GetVector();
        out = stored.GetCoordSysId() == kind ? stored : TPositionVector(0);
    }
};

} // namespace kelvo::testing

#endif
