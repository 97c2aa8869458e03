/*
 * Writes the coordinates file of a run as one fixed-column text record per common point and per
 * carried point. Records are written in the active file's frame and coordinate kind or, for a run
 * in coordinate reference systems, in the written coordinates of the new CRS. Write opens the
 * output, writes the records of the model's observations, then those of the transform list, and
 * closes it. With a residual distribution the records sit at corrected positions and carry the
 * corrections as differences; otherwise they sit at the transformed positions with H(x) - X as
 * differences. A point that cannot be converted gets a point failure and no record;
 * CheckRecordWidths tallies values too wide for their columns in fOverflows, which
 * AddOverflowWarnings turns into warnings after the last record and before CloseOutput.
 */
#include "results/tcoordinateswriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "crs/tcrsrun.h"
#include "estimation/testimationmodel.h"
#include "estimation/tpointpair.h"
#include "input/tpointfile.h"
#include "numeric/tfreevector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialposition.h"
#include "registry/trefsystemfactory.h"
#include "results/tdistributedcoordinates.h"

namespace kelvo {

// The same code as the coo-field-overflow row of TWarningTexts, so the report can give this
// warning its French sentence.
const char* const TCoordinatesWriter::kOverflowWarning = "coo-field-overflow";

namespace {

// The widths of the record's fields (see TCoordinatesWriter).
constexpr std::size_t kNameWidth = 13;
// Decimals of Cartesian coordinates and of the tag value.
constexpr int kCoordinateDecimals = 5;
// Six columns hold a tag number from -99999 to 999999.
constexpr std::size_t kTagNumberWidth = 6;
// Seven columns with two decimals leave four integer digits for a positive difference and three
// for a negative one, whose sign takes a column.
constexpr std::size_t kDifferenceWidth = 7;
constexpr int kDifferenceDecimals = 2; // millimetres: the precision 5 less 3
// Eleven columns with five decimals leave five integer digits.
constexpr std::size_t kTagValueWidth = 11;

// The size of the text buffer for a real in fixed notation: up to 309 integer digits, the
// sign, the point and the decimals of a field.
constexpr std::size_t kFixedTextSize = 330;

// 10^n for the small n of the fields' integer digits, without calling pow for every value.
double PowerOfTen(int n) {
    // Exact constants for n from 0 to 15. Any other n, negative or above 15, goes to std::pow.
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
    // One column goes to the decimal point. Width 11 with 5 decimals leaves 5 integer digits;
    // width 7 with 2 decimals leaves 4.
    const int integerDigits = static_cast<int>(width) - decimals - 1;
    // Quick test without formatting. A positive value may use integerDigits digits and a negative
    // one one digit fewer for its sign, while the factor 0.9 sends values that rounding could push
    // to one more digit on to real formatting. For width 7 and 2 decimals the quick range is
    // (-900, 9000), so -1234.56 is formatted.
    if (value > -0.9 * PowerOfTen(integerDigits - 1) && value < 0.9 * PowerOfTen(integerDigits)) {
        return std::string();
    }
    char text[kFixedTextSize];
    // Fixed notation with exactly these decimals. The buffer holds the 309 integer digits of the
    // largest finite double plus sign, point and decimals.
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A failed conversion counts as length 0, so it never reports an overflow.
    const std::size_t length =
        result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text) : 0;
    // For example, -1234.56 in width 7 gives the 8 characters -1234.56, which are returned, while
    // -999.99 gives 7 characters and fits, so the result is empty.
    return length > width ? std::string(text, length) : std::string();
}

// The value in fixed notation with these decimals and its integer digits in groups of three
// ("4,786,016.645").
std::string GroupedText(double value, int decimals) {
    char text[kFixedTextSize];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string digits(text);
    // A leading minus sign stays outside the groups, so -1234 becomes -1,234 rather than -,1234.
    const std::size_t start = digits[0] == '-' ? 1 : 0;
    std::size_t end = digits.find('.');
    if (end == std::string::npos) {
        end = digits.size();
    }
    // Commas go in from the decimal point leftwards, so each insertion leaves the positions still
    // to visit unchanged. For 4786016.645, end is 7: a comma at 4 gives 4786,016.645, then a comma
    // at 1 gives 4,786,016.645, and since 1 is not past 3 the loop stops.
    for (std::size_t at = end; at > start + 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

// True when the point's position answers coordinate kind 0 in the 3D Cartesian system (it
// entered the computation without conversion).
bool IsCartesian(const TSpatialPoint& point) {
    const TSpatialPosition* position = point.GetPosition();
    if (position == nullptr) {
        return false;
    }
    // The position is asked for kind 0, and the id of the vector it fills tells whether it could
    // give that kind.
    TPositionVector coordinates(0);
    position->ToVector(coordinates, 0);
    return coordinates.GetCoordSysId() == 0;
}

// The third coordinate compared in the differences: z in x/y/z, h otherwise.
double ThirdCoordinate(const TPositionVector& position) {
    // Id 0 is x/y/z, so the third component is Z; any other id takes H.
    return position.GetCoordSysId() == 0 ? position.GetZ().GetValue() : position.GetH().GetValue();
}

} // namespace

TCoordinatesWriter::~TCoordinatesWriter() = default;

bool TCoordinatesWriter::Write(const std::string& title, double tolerance, const TPointFile& active,
                               const TPointFile& passive, const TEstimationModel& model,
                               const TPointFile& transformList, std::string& reason) {
    // The header comes from title, tolerance, the three files and the model. If OpenOutput fails,
    // the write ends before any record and false goes back with reason.
    if (!OpenOutput(title, tolerance, active, &passive, &transformList, &model, "", reason)) {
        return false;
    }
    EndLine();
    // A run in coordinate reference systems writes all its records through WriteCrsRecords and
    // skips the frame handling below.
    if (fCrs != nullptr) {
        WriteCrsRecords(model, transformList);
        if (fWarnings != nullptr) {
            AddOverflowWarnings();
        }
        return CloseOutput(reason);
    }

    // Set when any common point's active coordinates were not Cartesian. The carried points below
    // are then converted out of frame 0 as well, so this loop must run first; the result matches
    // what IsNewSystemInZcs returns for the model.
    bool newSystemInZcs = false;
    for (const TPointPairObservation& observation : model.GetObservations()) {
        const TSpatialPoint& activePoint = *observation.GetPair().GetActivePoint();
        const TSpatialPoint& passivePoint = *observation.GetPair().GetPassivePoint();
        TPositionVector transformed = TransformedOld(observation);
        TPositionVector measured = observation.GetNewPosition();
        // The model's positions are Cartesian. A point whose active coordinates were of another
        // kind has both its positions converted into its active point's frame and kind, so its
        // record reads like the active file.
        if (!IsCartesian(activePoint)) {
            newSystemInZcs = true;
            TVReferenceFrame* frame = activePoint.GetPosition()->GetFrame();
            const int kind = activePoint.GetPosition()->GetVector().GetCoordSysId();
            if (!ToFrame(transformed, true, frame, kind, transformed) ||
                !ToFrame(measured, true, frame, kind, measured)) {
                // This point gets a failure and no record, and the remaining points are still
                // written. The flag above stays set even when the conversion fails.
                SetPointFailure("Point " + activePoint.GetNameText() +
                                ": cannot be carried back into the frame of the active file");
                continue;
            }
        }
        if (fDistribution != nullptr) {
            // The distributed file: an accepted point at its new coordinates, a rejected one
            // moved by the correction at its place; the differences are the corrections.
            double correction[3];
            // An accepted point takes X - H(x) as its correction, so its record lands on the
            // measured position X.
            if (observation.IsActive() != 0) {
                for (int c = 0; c < 3; ++c) {
                    correction[c] = measured.GetComponent(c) - transformed.GetComponent(c);
                }
            } else {
                // A rejected point takes the distribution's correction at components 0 and 1 of
                // its transformed position.
                fDistribution->GetDistribution().Correction(
                    transformed.GetComponent(0), transformed.GetComponent(1), correction);
            }
            // The name comes from the pair; the tag number and tag value come from the passive
            // point.
            WriteCorrectedRecord(observation.GetPair().GetNameText(),
                                 passivePoint.GetName().GetTagNumber(), passivePoint.GetTagValue(),
                                 transformed, correction);
            continue;
        }
        // H(x) - X per component in the active frame, with z or h as the third component by the
        // vector's kind. A transformed x of 100.012 against a measured 100.000 gives 0.012 m,
        // which the width check sees as 12 mm.
        const TFreeVector differences(transformed.GetX().GetValue() - measured.GetX().GetValue(),
                                      transformed.GetY().GetValue() - measured.GetY().GetValue(),
                                      ThirdCoordinate(transformed) - ThirdCoordinate(measured), 0);
        WriteRecord(observation.GetPair().GetNameText(), passivePoint.GetName().GetTagNumber(),
                    passivePoint.GetTagValue(), transformed, differences);
    }

    // Carried points go into the frame resolved from the active file's settings; a null frame
    // fails every carried point.
    TFormatSettings settings = active.GetSettings();
    TVReferenceFrame* const target = settings.ResolveFrame();
    const TSpatialPointList& points = transformList.GetPointList();
    for (std::size_t i = 0; i < points.Size(); ++i) {
        const TSpatialPoint& point = points[i];
        TPositionVector transformed(0);
        // Because of short-circuit order, TransformedPoint is never called without a target frame,
        // and ToFrame runs only after a successful transform. ToFrame converts out of frame 0 only
        // when the common points needed it.
        if (target == nullptr || !TransformedPoint(i, point, transformed) ||
            !ToFrame(transformed, newSystemInZcs, target, active.GetCoordinateKind(),
                     transformed)) {
            SetPointFailure("Point " + point.GetNameText() +
                            ": cannot be carried into the frame of the active file");
            continue;
        }
        double correction[3];
        if (fDistribution != nullptr) {
            // The correction is fetched by the same index i that the point has in the transform
            // list; a missing one fails the point.
            if (!fDistribution->GetCarried(i, correction)) {
                SetPointFailure("Point " + point.GetNameText() +
                                ": cannot be carried into the frame of the active file");
                continue;
            }
            WriteCorrectedRecord(point.GetNameText(), point.GetName().GetTagNumber(),
                                 point.GetTagValue(), transformed, correction);
            continue;
        }
        // Without a distribution a carried point has no measured position, so its differences are
        // zero.
        WriteRecord(point.GetNameText(), point.GetName().GetTagNumber(), point.GetTagValue(),
                    transformed, TFreeVector(0.0, 0.0, 0.0, 0));
    }
    // Warnings are built once, after every record has been checked, so each field's counts are
    // complete.
    if (fWarnings != nullptr) {
        AddOverflowWarnings();
    }
    return CloseOutput(reason);
}

void TCoordinatesWriter::WriteCrsRecords(const TEstimationModel& model,
                                         const TPointFile& transformList) {
    // The first two written coordinates of a geographic new CRS are angles with kAngleDecimals;
    // otherwise they use kCoordinateDecimals. CheckRecordWidths and WriteCrsRecord read this width
    // and these decimals.
    const bool geographic = fCrs->GetNew().IsGeographic();
    fCoordinateWidth = kCrsWidth;
    fCoordinateDecimals[0] = geographic ? kAngleDecimals : kCoordinateDecimals;
    fCoordinateDecimals[1] = fCoordinateDecimals[0];
    // Every kind but geocentric has a height as its third coordinate. This sets whether the
    // warnings name the third fields h and dh or z and dz.
    fThirdIsHeight = fCrs->GetNew().GetKind() != TCrs::TKind::kGeocentric;
    const auto cartesian = [](const TPositionVector& position) {
        return std::array<double, 3>{position.GetComponent(0), position.GetComponent(1),
                                     position.GetComponent(2)};
    };
    for (const TPointPairObservation& observation : model.GetObservations()) {
        const TSpatialPoint& passivePoint = *observation.GetPair().GetPassivePoint();
        const TPositionVector transformed = TransformedOld(observation);
        // These are components of the computation frame. Differences stay in that frame until
        // WriteCrsRecord turns them onto the written axes.
        const std::array<double, 3> image = cartesian(transformed);
        const std::array<double, 3> measured = cartesian(observation.GetNewPosition());
        // H(x) - X; in the distributed file the correction: X - H(x) of an accepted point
        // (which ends at X), the one at its place of a rejected point.
        double difference[3];
        for (std::size_t c = 0; c < 3; ++c) {
            difference[c] = image[c] - measured[c];
        }
        // Distributed and accepted: the negated residual X - H(x), which takes H(x) to X.
        if (fDistribution != nullptr && observation.IsActive() != 0) {
            for (double& d : difference) {
                d = -d;
            }
        } else if (fDistribution != nullptr) {
            // Distributed and rejected: the distribution's correction at the image replaces the
            // residual.
            fDistribution->CorrectionAt(image.data(), difference);
        }
        WriteCrsRecord(observation.GetPair().GetNameText(), passivePoint.GetName().GetTagNumber(),
                       passivePoint.GetTagValue(), transformed, difference);
    }
    const TSpatialPointList& points = transformList.GetPointList();
    for (std::size_t i = 0; i < points.Size(); ++i) {
        const TSpatialPoint& point = points[i];
        TPositionVector transformed(0);
        double difference[3] = {0.0, 0.0, 0.0};
        // A point fails when its transform fails or, with a distribution, when GetCarried fails
        // for index i. The coordinates file keeps the zero difference.
        if (!TransformedPoint(i, point, transformed) ||
            (fDistribution != nullptr && !fDistribution->GetCarried(i, difference))) {
            SetPointFailure("Point " + point.GetNameText() +
                            ": cannot be carried into the new coordinate reference system");
            continue;
        }
        if (fDistribution != nullptr) {
            // The correction as a vector of the computation frame.
            const std::array<double, 3> at = cartesian(transformed);
            // Given the transformed position in the computation frame, so the correction comes out
            // in that frame, as WriteCrsRecord expects.
            fDistribution->CorrectionAt(at.data(), difference);
        }
        WriteCrsRecord(point.GetNameText(), point.GetName().GetTagNumber(), point.GetTagValue(),
                       transformed, difference);
    }
}

void TCoordinatesWriter::WriteCrsRecord(const std::string& name, int tagNumber, double tagValue,
                                        const TPositionVector& position,
                                        const double (&difference)[3]) {
    // A distributed file's record is at the corrected position, with the correction as its
    // difference (zero in the coordinates file).
    const bool corrected = fDistribution != nullptr;
    double at[3];
    double shifted[3];
    for (int c = 0; c < 3; ++c) {
        at[c] = position.GetComponent(c);
        // Only the distributed file moves the point; the coordinates file writes the transformed
        // position itself.
        shifted[c] = at[c] + (corrected ? difference[c] : 0.0);
    }
    double coordinates[3];
    double axes[3][3];
    // Coordinates come from the shifted position, but the axes come from the unshifted one, where
    // the difference was formed. Either failure gives a point failure and no record.
    if (!fCrs->Written(shifted, coordinates) ||
        !fCrs->Axes(true, TCrsRun::TAxes::kWritten, at, axes)) {
        SetPointFailure("Point " + name +
                        ": cannot be carried into the new coordinate reference system");
        return;
    }
    double along[3];
    // Row i of axes dotted with the difference gives the difference's component along written axis
    // i. With identity axes the difference passes through unchanged.
    for (int i = 0; i < 3; ++i) {
        along[i] =
            axes[i][0] * difference[0] + axes[i][1] * difference[1] + axes[i][2] * difference[2];
    }
    const TFreeVector differences(along[0], along[1], along[2], 0);
    if (fWarnings != nullptr) {
        // Checked as a vector of kind 2 when the third coordinate is a height and kind 0
        // otherwise, so CheckRecordWidths reads H or Z accordingly.
        CheckRecordWidths(
            name, tagNumber, tagValue,
            TPositionVector(coordinates[0], coordinates[1], coordinates[2], fThirdIsHeight ? 2 : 0),
            differences);
    }
    WriteCell(1, " ");
    // 13 is kNameWidth; a longer name is counted by the width check.
    WriteNameCell(name, 13);
    for (int c = 0; c < 3; ++c) {
        WriteCell(1, " ");
        // Each component uses its own decimals, so the angles of a geographic CRS and a height can
        // differ in precision.
        WriteReal(static_cast<int>(fCoordinateWidth), fCoordinateDecimals[c], coordinates[c]);
    }
    WriteRecordEnd(tagNumber, tagValue, differences);
}

void TCoordinatesWriter::WriteCorrectedRecord(const std::string& name, int tagNumber,
                                              double tagValue, const TPositionVector& position,
                                              const double (&correction)[3]) {
    // The correction is added in the position's own kind and that kind is kept. The record
    // therefore sits at the corrected place and shows the correction as its differences.
    const TPositionVector corrected(
        position.GetComponent(0) + correction[0], position.GetComponent(1) + correction[1],
        position.GetComponent(2) + correction[2], position.GetCoordSysId());
    WriteRecord(name, tagNumber, tagValue, corrected,
                TFreeVector(correction[0], correction[1], correction[2], 0));
}

void TCoordinatesWriter::WriteRecord(const std::string& name, int tagNumber, double tagValue,
                                     const TPositionVector& position,
                                     const TFreeVector& differences) {
    // Widths are checked only when a warning sink is set; the record written below is the same
    // either way.
    if (fWarnings != nullptr) {
        CheckRecordWidths(name, tagNumber, tagValue, position, differences);
    }
    WriteCell(1, " ");
    WriteNameCell(name, 13);
    WriteCell(1, " ");
    // Three coordinates written by kind in 11 columns with 5 decimals, one space apart.
    GetPositionWriter().WriteTripleByKind(11, 5, 1, " ", position);
    WriteRecordEnd(tagNumber, tagValue, differences);
}

void TCoordinatesWriter::WriteRecordEnd(int tagNumber, double tagValue,
                                        const TFreeVector& differences) {
    WriteCell(1, " ");
    WriteInt(6, tagNumber);
    WriteCell(1, " ");
    // Differences go in 7-column cells; the 5 and the 2 are kCoordinateDecimals and
    // kDifferenceDecimals, which is 5 less 3.
    WriteLengthCell(7, 5, 2, differences.GetX());
    WriteCell(1, " ");
    WriteLengthCell(7, 5, 2, differences.GetY());
    WriteCell(1, " ");
    WriteLengthCell(7, 5, 2, differences.GetZ());
    WriteCell(1, " ");
    // The tag value is written in 11 columns with 5 decimals, the width and decimals the check
    // uses for it.
    WriteReal(11, 5, tagValue);
    EndLine();
}

void TCoordinatesWriter::CheckRecordWidths(const std::string& name, int tagNumber, double tagValue,
                                           const TPositionVector& position,
                                           const TFreeVector& differences) {
    // Nothing but comparisons for a record whose values fit, as nearly all do: texts are
    // made only for values near the limits of their fields.
    unsigned overflowing = 0;
    // Notes the value for the field and sets bit n for field n, so the mask shows which fields
    // overflowed together in this record.
    const auto note = [this, &overflowing](TField field, double value) {
        NoteOverflow(field, value);
        overflowing |= 1u << field;
    };
    // Formats a value only near its field's limit, because WiderText returns nothing for values
    // well inside it.
    const auto check = [&note](TField field, double value, int decimals, std::size_t width) {
        if (!WiderText(value, decimals, width).empty()) {
            note(field, value);
        }
    };
    // The name's length is noted as its value, which the warning prints in characters.
    if (name.size() > kNameWidth) {
        note(kName, static_cast<double>(name.size()));
    }
    const int kind = position.GetCoordSysId();
    check(kX, position.GetX().GetValue(), fCoordinateDecimals[0], fCoordinateWidth);
    check(kY, position.GetY().GetValue(), fCoordinateDecimals[1], fCoordinateWidth);
    // The third field is checked only for kinds 0 and 2. fThirdIsHeight follows the last such
    // record and names the third fields in the warnings.
    if (kind == 0 || kind == 2) {
        fThirdIsHeight = kind == 2;
        check(kThird, kind == 0 ? position.GetZ().GetValue() : position.GetH().GetValue(),
              fCoordinateDecimals[2], fCoordinateWidth);
    }
    // A tag number of more than 6 characters lies outside (-100000, 1000000).
    if (tagNumber <= -100000 || tagNumber >= 1000000) {
        note(kTagNumber, tagNumber);
    }
    // Differences come in metres and are checked in millimetres, with 2 decimals in 7 columns;
    // 0.012 m becomes 12, which fits.
    const double millimetres[3] = {differences.GetX().GetValue() * 1000.0,
                                   differences.GetY().GetValue() * 1000.0,
                                   differences.GetZ().GetValue() * 1000.0};
    for (int c = 0; c < 3; ++c) {
        check(static_cast<TField>(kDx + c), millimetres[c], kDifferenceDecimals, kDifferenceWidth);
    }
    check(kTagValue, tagValue, kCoordinateDecimals, kTagValueWidth);
    // For each neighbouring pair of fields that both overflowed in this record, the first field's
    // fWithNext counts it, and AddOverflowWarnings compares these counts to join fields. A record
    // with no overflow skips the loop.
    for (int field = 0; overflowing != 0 && field + 1 < kFieldCount; ++field) {
        if ((overflowing >> field & 3u) == 3u) {
            ++fOverflows[field].fWithNext;
        }
    }
}

void TCoordinatesWriter::NoteOverflow(TField field, double value) {
    TOverflow& overflow = fOverflows[field];
    // Counts the overflow and keeps the signed value of largest magnitude, so after -1500 and 1200
    // it holds -1500. The first note always sets it, whatever was held before.
    if (overflow.fCount++ == 0 || std::fabs(value) > std::fabs(overflow.fLargest)) {
        overflow.fLargest = value;
    }
}

void TCoordinatesWriter::AddOverflowWarnings() {
    // Each field's name, width, kind (fields of one kind may share a warning) and the text of
    // its greatest value.
    struct TFieldText {
        const char* name;
        std::size_t width;
        int kind;
    };
    // Indexed by field number like fOverflows and the mask bits. kind groups the coordinates
    // together and the three differences together.
    const TFieldText fields[kFieldCount] = {
        {"name", kNameWidth, 0},
        {"x", fCoordinateWidth, 1},
        {"y", fCoordinateWidth, 1},
        {fThirdIsHeight ? "h" : "z", fCoordinateWidth, 1},
        {"tag number", kTagNumberWidth, 2},
        {"dx", kDifferenceWidth, 3},
        {"dy", kDifferenceWidth, 3},
        {fThirdIsHeight ? "dh" : "dz", kDifferenceWidth, 3},
        {"tag value", kTagValueWidth, 4},
    };
    // Lengths in characters, coordinates in metres with 3 decimals, tag numbers as integers,
    // differences in millimetres, tag values with 5 decimals, all grouped by thousands.
    const auto valueText = [](int kind, double value) {
        switch (kind) {
        case 0:
            return GroupedText(value, 0) + " characters";
        case 1:
            return GroupedText(value, 3) + " m";
        case 2:
            return GroupedText(value, 0);
        case 3:
            return GroupedText(value, kDifferenceDecimals) + " mm";
        default:
            return GroupedText(value, kCoordinateDecimals);
        }
    };
    // field jumps past every field joined into a warning, so each overflowing field is reported
    // once.
    for (int field = 0; field < kFieldCount;) {
        const TOverflow& first = fOverflows[field];
        if (first.fCount == 0) {
            ++field;
            continue;
        }
        std::string names = fields[field].name;
        double largest = first.fLargest;
        // A following field joins while it is of the same kind, overflowed as often as the first,
        // and overflowed together with the field before it that many times. So x and y overflowing
        // in the same 3 records give one warning naming x, y.
        int next = field + 1;
        // The next field joins when it overflowed in the same records.
        for (; next < kFieldCount && fields[next].kind == fields[field].kind &&
               fOverflows[next].fCount == first.fCount &&
               fOverflows[next - 1].fWithNext == first.fCount;
             ++next) {
            names += std::string(", ") + fields[next].name;
            // The warning shows the largest magnitude among the joined fields, with its sign.
            if (std::fabs(fOverflows[next].fLargest) > std::fabs(largest)) {
                largest = fOverflows[next].fLargest;
            }
        }
        // The text gives the count, the fields, the first field's width and the largest value. One
        // 20-character name gives "1 point: name wider than the 13 columns ... (up to 20
        // characters)".
        fWarnings->Add(kOverflowWarning, std::to_string(first.fCount) +
                                             (first.fCount == 1 ? " point: " : " points: ") +
                                             names + " wider than the " +
                                             std::to_string(fields[field].width) +
                                             " columns of the coordinates file (up to " +
                                             valueText(fields[field].kind, largest) +
                                             "); the file keeps every digit but its columns shift");
        field = next;
    }
}

// The same test Write applies while writing, made ahead of it: true at the first observation whose
// active point is not Cartesian.
bool TCoordinatesWriter::IsNewSystemInZcs(const TEstimationModel& model) {
    for (const TPointPairObservation& observation : model.GetObservations()) {
        if (!IsCartesian(*observation.GetPair().GetActivePoint())) {
            return true;
        }
    }
    return false;
}

bool TCoordinatesWriter::ToFrame(const TPositionVector& cartesian, bool fromZcs,
                                 TVReferenceFrame* frame, int kind, TPositionVector& out) {
    if (frame == nullptr) {
        return false;
    }
    // From frame 0 the vector is read in frame 0 and then converted. Otherwise it is read straight
    // into the target frame and only its kind changes.
    TSpatialPosition position(fromZcs ? TRefSystemFactory::Instance().FrameById(0) : frame);
    position.FromVector(cartesian);
    if (fromZcs && !position.ConvertTo(frame)) {
        return false;
    }
    TPositionVector converted(0);
    // Expresses the position in the requested kind of the target frame.
    position.ToVector(converted, kind);
    // An undefined vector or any non-finite component counts as failure.
    if (converted.IsUndefined() || !std::isfinite(converted.GetComponent(0)) ||
        !std::isfinite(converted.GetComponent(1)) || !std::isfinite(converted.GetComponent(2))) {
        return false;
    }
    // out is written only on success and only after cartesian has been read, so callers can pass
    // the same vector as both.
    out = converted;
    return true;
}

} // namespace kelvo
