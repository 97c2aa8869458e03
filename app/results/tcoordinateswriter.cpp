#include "results/tcoordinateswriter.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "estimation/testimationmodel.h"
#include "estimation/tpointpair.h"
#include "input/tpointfile.h"
#include "numeric/tfreevector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "registry/trefsystemfactory.h"

namespace kelvo {

const char* const TCoordinatesWriter::kOverflowWarning = "coo-field-overflow";

namespace {

// The widths of the record's fields (see TCoordinatesWriter).
constexpr std::size_t kNameWidth = 13;
constexpr std::size_t kCoordinateWidth = 11;
constexpr int kCoordinateDecimals = 5;
constexpr std::size_t kTagNumberWidth = 6;
constexpr std::size_t kDifferenceWidth = 7;
constexpr int kDifferenceDecimals = 2; // millimetres: the precision 5 less 3
constexpr std::size_t kTagValueWidth = 11;

// The size of the text buffer for a real in fixed notation: up to 309 integer digits, the
// sign, the point and the decimals of a field.
constexpr std::size_t kFixedTextSize = 330;

// 10^n for the small n of the fields' integer digits, without calling pow for every value.
double PowerOfTen(int n) {
    static const double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return n >= 0 && n < static_cast<int>(sizeof kPowers / sizeof kPowers[0]) ? kPowers[n]
                                                                              : std::pow(10.0, n);
}

// The text of a real in fixed notation with these decimals, as the output stream writes it
// (the correctly rounded digits of the binary value, a minus sign for a negative value), when
// it is wider than the width; empty when it fits. Values well inside the field are not
// formatted at all.
std::string WiderText(double value, int decimals, std::size_t width) {
    const int integerDigits = static_cast<int>(width) - decimals - 1;
    if (value > -0.9 * PowerOfTen(integerDigits - 1) && value < 0.9 * PowerOfTen(integerDigits)) {
        return std::string();
    }
    char text[kFixedTextSize];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    const std::size_t length =
        result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text) : 0;
    return length > width ? std::string(text, length) : std::string();
}

// True when the point's position answers coordinate kind 0 in the 3D Cartesian system (it
// entered the computation without conversion).
bool IsCartesian(const TSpatialPoint& point) {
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

    bool newSystemInZcs = false;
    for (const TPointPairObservation& observation : model.GetObservations()) {
        const TSpatialPoint& activePoint = *observation.GetPair().GetActivePoint();
        const TSpatialPoint& passivePoint = *observation.GetPair().GetPassivePoint();
        TPositionVector transformed = TransformedOld(observation);
        TPositionVector measured = observation.GetNewPosition();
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
        const TFreeVector differences(transformed.GetX().GetValue() - measured.GetX().GetValue(),
                                      transformed.GetY().GetValue() - measured.GetY().GetValue(),
                                      ThirdCoordinate(transformed) - ThirdCoordinate(measured), 0);
        WriteRecord(observation.GetPair().GetNameText(), passivePoint.GetName().GetTagNumber(),
                    passivePoint.GetTagValue(), transformed, differences);
    }

    TFormatSettings settings = active.GetSettings();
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
    if (fOverflowingRecords > kNamedOverflows) {
        fWarnings->Add(kOverflowWarning,
                       std::to_string(fOverflowingRecords - kNamedOverflows) +
                           " more points overflow columns of the coordinates file");
    }
    return CloseOutput(reason);
}

void TCoordinatesWriter::WriteRecord(const std::string& name, int tagNumber, double tagValue,
                                     const TPositionVector& position,
                                     const TFreeVector& differences) {
    if (fWarnings != nullptr) {
        CheckRecordWidths(name, tagNumber, tagValue, position, differences);
    }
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

void TCoordinatesWriter::CheckRecordWidths(const std::string& name, int tagNumber, double tagValue,
                                           const TPositionVector& position,
                                           const TFreeVector& differences) {
    // Nothing but comparisons for a record whose values fit, as nearly all do: the texts are
    // made only for the fields that do not.
    std::string fields;
    // Names the field, its text and unit when the text is wider than the field.
    const auto check = [&fields](const char* field, const std::string& wider, const char* unit,
                                 std::size_t width) {
        if (!wider.empty()) {
            fields += (fields.empty() ? "" : ", ") + std::string(field) + " " + wider + unit +
                      " (" + std::to_string(width) + " columns)";
        }
    };
    if (name.size() > kNameWidth) {
        fields = "name (" + std::to_string(kNameWidth) + " columns)";
    }
    const int kind = position.GetCoordSysId();
    check("x", WiderText(position.GetX().GetValue(), kCoordinateDecimals, kCoordinateWidth), " m",
          kCoordinateWidth);
    check("y", WiderText(position.GetY().GetValue(), kCoordinateDecimals, kCoordinateWidth), " m",
          kCoordinateWidth);
    if (kind == 0 || kind == 2) {
        const double value = kind == 0 ? position.GetZ().GetValue() : position.GetH().GetValue();
        check(kind == 0 ? "z" : "h", WiderText(value, kCoordinateDecimals, kCoordinateWidth), " m",
              kCoordinateWidth);
    }
    // A tag number of more than 6 characters lies outside (-100000, 1000000).
    if (tagNumber <= -100000 || tagNumber >= 1000000) {
        check("tag number", std::to_string(tagNumber), "", kTagNumberWidth);
    }
    const double millimetres[3] = {differences.GetX().GetValue() * 1000.0,
                                   differences.GetY().GetValue() * 1000.0,
                                   differences.GetZ().GetValue() * 1000.0};
    const char* const differenceFields[3] = {"dx", "dy", kind == 0 ? "dz" : "dh"};
    for (int c = 0; c < 3; ++c) {
        check(differenceFields[c], WiderText(millimetres[c], kDifferenceDecimals, kDifferenceWidth),
              " mm", kDifferenceWidth);
    }
    check("tag value", WiderText(tagValue, kCoordinateDecimals, kTagValueWidth), "",
          kTagValueWidth);
    if (!fields.empty() && ++fOverflowingRecords <= kNamedOverflows) {
        fWarnings->Add(kOverflowWarning,
                       "Point " + name + " overflows columns of the coordinates file: " + fields);
    }
}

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
