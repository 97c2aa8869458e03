#ifndef KELVO_APP_RESULTS_TCOORDINATESWRITER_H
#define KELVO_APP_RESULTS_TCOORDINATESWRITER_H

#include <cstddef>
#include <string>

#include "results/tlistingwriter.h"
#include "twarninglist.h"

namespace kelvo {

class TCrsRun;
class TDistributedCoordinates;
class TEstimationModel;
class TFreeVector;
class TPointFile;
class TVReferenceFrame;

// The coordinates file (COO): no banner; an empty line, then one fixed-column record per
// observation (accepted and rejected, in list order) and one per transform-list point:
//   blank, name (left-aligned in 13, a longer name shifts the rest), blank, the three
//   coordinates in metres (11 wide, 5 decimals, one blank between; z for x/y/z, h for
//   x/y/h), blank, tag number (6), blank, three differences in millimetres (7 wide, 2
//   decimals, one blank between), blank, tag value (11 wide, 5 decimals).
//
// An observation's record holds H(x) and the differences H(x) - X, both carried back into
// the frame and coordinate kind of the pair's active point as read (no conversion when it
// was read in 3D Cartesian coordinates); the third difference is of z in x/y/z and of h in
// x/y/h. Tag number and value are the passive point's.
//
// A transform-list point's record holds H applied to its position, converted into the frame
// that the active file's format settings resolve (a new local frame for the default code 9)
// and written in the active file's coordinate kind, with three zero differences. The
// transformed position is a Cartesian position of the new system: in "ZCS" when the common
// points were carried into "ZCS" for the computation (the active points were not read in 3D
// Cartesian coordinates), otherwise in the active file's own Cartesian frame.
//
// A value wider than its field is written whole, as every cell is, and shifts the rest of its
// record to the right: a name of more than 13 characters, a coordinate wider than 11 columns
// (they hold 99999.99999 m down to -9999.99999 m), a tag number wider than 6, a difference
// wider than 7 (9999.99 mm down to -999.99 mm), a tag value wider than 11. So that a reader
// of the fixed columns is not misled silently, each field that overflows in some records
// gives one warning (code kOverflowWarning) with the number of those records and the value
// of greatest magnitude (the longest name's length), for instance "13 points: x, y, z wider
// than the 11 columns of the coordinates file (up to 4,786,016.645 m); the file keeps every
// digit but its columns shift". Neighbouring fields of one kind (the coordinates, the
// differences) that overflow in the same records share a warning: coordinates of 100 km or
// more, as geocentric ones or those of a national grid, give one warning, not one a point.
class TCoordinatesWriter : public TListingWriter {
public:
    // The code of the warnings about values wider than their fields.
    static const char* const kOverflowWarning;

    TCoordinatesWriter() = default;
    ~TCoordinatesWriter() override;

    // The list that receives the warnings about values wider than their fields (null, the
    // default: none are given), when the file is written. Not owned.
    void SetWarnings(TWarningList* warnings) { fWarnings = warnings; }
    // The distributed coordinates file (--distribute): with a prepared distribution (not
    // owned), the same records with every position corrected and the corrections, in
    // millimetres, in the place of the differences: an accepted common point at its new
    // coordinates X (its correction X - H(x)), a rejected one and a carried point moved by
    // the correction the distribution gives at their place.
    void SetDistribution(const TDistributedCoordinates* distribution) {
        fDistribution = distribution;
    }
    // A run in coordinate reference systems (not owned; null for other runs): the records
    // hold the new CRS's coordinates (TCrsRun::Written: longitude and latitude in degrees with
    // kAngleDecimals decimals, 0.1 mm on the ground; metres with 5) in fields kCrsWidth wide,
    // and the differences of those coordinates in millimetres on the ground along their
    // directions (east, north and up for longitude, latitude and height; the grid's for a
    // projection; X, Y, Z for a geocentric CRS). A distributed file's corrections are taken
    // along the same directions.
    void SetCrs(const TCrsRun* crs) { fCrs = crs; }
    static constexpr int kAngleDecimals = 9;
    static constexpr int kCrsWidth = 14;

    // Writes the whole coordinates file into the file named by the active point file's
    // description and closes it. True when the file was written completely; otherwise false
    // with the reason (also when a position cannot be carried into the frame to write).
    bool Write(const std::string& title, double tolerance, const TPointFile& active,
               const TPointFile& passive, const TEstimationModel& model,
               const TPointFile& transformList, std::string& reason);

    // The Cartesian position of the new system carried into the frame in the coordinate
    // kind; when fromZcs is false the position is already in the frame's Cartesian form.
    // False when the conversion fails or gives coordinates that are not finite.
    static bool ToFrame(const TPositionVector& cartesian, bool fromZcs, TVReferenceFrame* frame,
                        int kind, TPositionVector& out);
    // Whether the new system's Cartesian positions are in "ZCS": the active points of the
    // observations were not read in 3D Cartesian coordinates.
    static bool IsNewSystemInZcs(const TEstimationModel& model);

private:
    // The records of a run in coordinate reference systems (see SetCrs).
    void WriteCrsRecords(const TEstimationModel& model, const TPointFile& transformList);
    // One record of it: the new CRS's coordinates of the position in the computation frame,
    // and the difference (a vector of the frame, metres) along their directions there.
    void WriteCrsRecord(const std::string& name, int tagNumber, double tagValue,
                        const TPositionVector& position, const double (&difference)[3]);
    // One record of the distributed file: the position plus the correction (metres).
    void WriteCorrectedRecord(const std::string& name, int tagNumber, double tagValue,
                              const TPositionVector& position, const double (&correction)[3]);
    // One record.
    void WriteRecord(const std::string& name, int tagNumber, double tagValue,
                     const TPositionVector& position, const TFreeVector& differences);
    // The fields of a record after its coordinates, and its line end.
    void WriteRecordEnd(int tagNumber, double tagValue, const TFreeVector& differences);
    // The fields of a record, in their order.
    enum TField { kName, kX, kY, kThird, kTagNumber, kDx, kDy, kDThird, kTagValue, kFieldCount };
    // The records in which a field overflowed, its value of greatest magnitude (for the name,
    // its length), and the records in which the next field overflowed with it.
    struct TOverflow {
        std::size_t fCount = 0;
        double fLargest = 0.0;
        std::size_t fWithNext = 0;
    };

    // Counts the fields of a record that do not fit.
    void CheckRecordWidths(const std::string& name, int tagNumber, double tagValue,
                           const TPositionVector& position, const TFreeVector& differences);
    // Notes that the field overflowed with this value.
    void NoteOverflow(TField field, double value);
    // The warnings of the fields that overflowed.
    void AddOverflowWarnings();

    TWarningList* fWarnings = nullptr;
    const TDistributedCoordinates* fDistribution = nullptr;
    const TCrsRun* fCrs = nullptr;
    // The width and decimals of the coordinates' fields (see SetCrs).
    std::size_t fCoordinateWidth = 11;
    int fCoordinateDecimals[3] = {5, 5, 5};
    TOverflow fOverflows[kFieldCount];
    // The third coordinate is a height h (coordinate kind 2), not z.
    bool fThirdIsHeight = false;
};

} // namespace kelvo

#endif
