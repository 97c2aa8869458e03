/*
 * Supplies the default answers of a geoid model and three static helpers for derived models. The
 * default queries write default-constructed lengths and angles and ignore the position. The
 * helpers convert a copy of a position into a given frame, read its plane x and y, and take its
 * latitude in a geodetic frame.
 */
#include "frames/tageoidmodel.h"

#include "frames/tgeodeticrefframe.h"
#include "points/tspatialposition.h"

namespace kelvo {

void TAGeoidModel::GetUndulation(TLength& out, const TSpatialPosition& /*position*/) const {
    out = TLength();
}

void TAGeoidModel::GetDeflectionA(TAngle& out, const TSpatialPosition& /*position*/) const {
    out = TAngle();
}

void TAGeoidModel::GetDeflectionB(TAngle& out, const TSpatialPosition& /*position*/) const {
    out = TAngle();
}

void TAGeoidModel::GetDeflectionATan(TAngle& out, const TSpatialPosition& /*position*/,
                                     const TAngle& /*alpha*/) const {
    out = TAngle();
}

void TAGeoidModel::GetDeflectionATanLatitude(TAngle& out,
                                             const TSpatialPosition& /*position*/) const {
    out = TAngle();
}

TSpatialPosition TAGeoidModel::ConvertedTo(const TSpatialPosition& position,
                                           TVReferenceFrame* frame) {
    // The copy keeps the caller's position in its own frame. The pointer comparison skips the
    // conversion when frame is already the position's frame.
    TSpatialPosition copy(position);
    if (copy.GetFrame() != frame) {
        copy.ConvertTo(frame);
    }
    return copy;
}

void TAGeoidModel::PlaneXY(const TSpatialPosition& position, double& x, double& y) {
    TPositionVector vector(0);
    position.ToVector(vector, 0);
    // A frame that answers only kind 2 gives an undefined vector for kind 0, so the read is
    // repeated in kind 2. If both reads are undefined, x and y come from that undefined vector.
    if (vector.IsUndefined()) {
        position.ToVector(vector, 2);
    }
    x = vector.GetComponent(0);
    y = vector.GetComponent(1);
}

double TAGeoidModel::LatitudeIn(const TSpatialPosition& position, TGeodeticRefFrame* frame) {
    const TSpatialPosition geodetic = ConvertedTo(position, frame);
    TPositionVector vector(1);
    // Kind 1 is geodetic, with component 0 the latitude, 1 the longitude and 2 the height, the
    // order CartesianToGeodetic builds.
    geodetic.ToVector(vector, 1);
    return vector.GetComponent(0);
}

} // namespace kelvo
