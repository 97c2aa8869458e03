/*
 * Writes the coordinates file. After the header from OpenOutput, it writes one record per common
 * point: the transformed old position and its differences from the measured new one. Then it
 * writes one record per point of the transform list, carried into the active file's frame with
 * zero differences. A point that cannot be carried gets a failure through SetPointFailure and no
 * record, and writing goes on; CloseOutput gives the final result.
 */
#include "tcoordinateswriter.h"

#include <cmath>

#include "numeric/tfreevector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "registry/trefsystemfactory.h"
#include "testimationmodel.h"
#include "tpointfile.h"
#include "tpointpair.h"

namespace kelvo {

namespace {

// True when the point's position answers coordinate kind 0 in the 3D Cartesian system (it
// entered the computation without conversion).
bool IsCartesian(const TSpatialPoint& point) {
    // The point counts as Cartesian when asking for coordinate kind 0 gives a vector whose system
    // id is 0.
    const TSpatialPosition* position = point.GetPosition();
    if (position == nullptr) {
        return false;
    }
    TPositionVector coordinates(0);
    position->ToVector(coordinates, 0);
    return coordinates.GetCoordSysId() == 0;
}

// The third coordinate compared in the differences: z in x/y/z, h otherwise.
double ThirdCoordinate(const TPositionVector& position) {
    return position.GetCoordSysId() == 0 ? position.GetZ().GetValue() : position.GetH().GetValue();
}

} // namespace

TCoordinatesWriter::~TCoordinatesWriter() = default;

bool TCoordinatesWriter::Write(const std::string& title, double tolerance, const TPointFile& active,
                               const TPointFile& passive, const TEstimationModel& model,
                               const TPointFile& transformList, std::string& reason) {
    if (!OpenOutput(title, tolerance, active, &passive, &transformList, &model, "", reason)) {
        return false;
    }
    EndLine();

    // Set when any common point's active position is not Cartesian; the transform-list points are
    // then converted from the Cartesian frame into the target frame, not just re-expressed there.
    bool newSystemInZcs = false;
    for (const TPointPairObservation& observation : model.GetObservations()) {
        const TSpatialPoint& activePoint = *observation.GetPair().GetActivePoint();
        const TSpatialPoint& passivePoint = *observation.GetPair().GetPassivePoint();
        TPositionVector transformed = TransformedOld(observation);
        TPositionVector measured = observation.GetNewPosition();
        // Both positions are carried into the active point's own frame and coordinate kind, so the
        // differences are taken in the system of the active file.
        if (!IsCartesian(activePoint)) {
            newSystemInZcs = true;
            TVReferenceFrame* frame = activePoint.GetPosition()->GetFrame();
            const int kind = activePoint.GetPosition()->GetVector().GetCoordSysId();
            if (!ToFrame(transformed, true, frame, kind, transformed) ||
                !ToFrame(measured, true, frame, kind, measured)) {
                SetPointFailure("Point " + activePoint.GetNameText() +
                                ": cannot be carried back into the frame of the active file");
                continue;
            }
        }
        // Transformed minus measured, with z for kind 0 and h otherwise: a transformed x of
        // 100.012 against a measured 100.000 gives 0.012.
        const TFreeVector differences(transformed.GetX().GetValue() - measured.GetX().GetValue(),
                                      transformed.GetY().GetValue() - measured.GetY().GetValue(),
                                      ThirdCoordinate(transformed) - ThirdCoordinate(measured), 0);
        WriteRecord(observation.GetPair().GetNameText(), passivePoint.GetName().GetTagNumber(),
                    passivePoint.GetTagValue(), transformed, differences);
    }

    TFormatSettings settings = active.GetSettings();
    // A null frame makes every transform-list point fail below.
    TVReferenceFrame* const target = settings.ResolveFrame();
    const TSpatialPointList& points = transformList.GetPointList();
    for (std::size_t i = 0; i < points.Size(); ++i) {
        const TSpatialPoint& point = points[i];
        TPositionVector transformed(0);
        if (target == nullptr || !TransformedPoint(i, point, transformed) ||
            !ToFrame(transformed, newSystemInZcs, target, active.GetCoordinateKind(),
                     transformed)) {
            SetPointFailure("Point " + point.GetNameText() +
                            ": cannot be carried into the frame of the active file");
            continue;
        }
        WriteRecord(point.GetNameText(), point.GetName().GetTagNumber(), point.GetTagValue(),
                    transformed, TFreeVector(0.0, 0.0, 0.0, 0));
    }
    return CloseOutput(reason);
}

void TCoordinatesWriter::WriteRecord(const std::string& name, int tagNumber, double tagValue,
                                     const TPositionVector& position,
                                     const TFreeVector& differences) {
    // Fixed-width cells, each column preceded by a single space, in this order: name, position,
    // tag number, the three differences, tag value.
    WriteCell(1, " ");
    WriteNameCell(name, 13);
    WriteCell(1, " ");
    GetPositionWriter().WriteTripleByKind(11, 5, 1, " ", position);
    WriteCell(1, " ");
    WriteInt(6, tagNumber);
    WriteCell(1, " ");
    WriteLengthCell(7, 5, 2, differences.GetX());
    WriteCell(1, " ");
    WriteLengthCell(7, 5, 2, differences.GetY());
    WriteCell(1, " ");
    WriteLengthCell(7, 5, 2, differences.GetZ());
    WriteCell(1, " ");
    WriteReal(11, 5, tagValue);
    EndLine();
}

// With fromZcs the input is read in frame 0 and converted into frame; otherwise it is taken as
// already in frame and only re-expressed as kind. out is written last, from a separate local, so
// callers may pass the same object as input and output.
bool TCoordinatesWriter::ToFrame(const TPositionVector& cartesian, bool fromZcs,
                                 TVReferenceFrame* frame, int kind, TPositionVector& out) {
    if (frame == nullptr) {
        return false;
    }
    TSpatialPosition position(fromZcs ? TRefSystemFactory::Instance().FrameById(0) : frame);
    position.FromVector(cartesian);
    if (fromZcs && !position.ConvertTo(frame)) {
        return false;
    }
    TPositionVector converted(0);
    position.ToVector(converted, kind);
    if (converted.IsUndefined() || !std::isfinite(converted.GetComponent(0)) ||
        !std::isfinite(converted.GetComponent(1)) || !std::isfinite(converted.GetComponent(2))) {
        return false;
    }
    out = converted;
    return true;
}

} // namespace kelvo
