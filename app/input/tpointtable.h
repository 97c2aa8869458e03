#ifndef KELVO_APP_INPUT_TPOINTTABLE_H
#define KELVO_APP_INPUT_TPOINTTABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

class TWarningList;

// A table of points as spreadsheets and field software export them: a header row that names
// the columns, then one row a point.
//
// The text: UTF-8 (with or without a byte-order mark) when its bytes outside ASCII are all
// well-formed UTF-8 (TInputEncoding), otherwise Latin-1; a file that starts with a UTF-16
// byte-order mark is refused. Rows end at LF or CRLF. The separator is found in the header
// row, outside quotes: a tab when it has one, otherwise the more frequent of ";" and ","
// (";" on a tie), otherwise runs of blanks. Fields are as RFC 4180 has them: a field that
// starts with a double quote runs to the next lone double quote, "" stands for one, and
// separators and line ends inside count as text; blanks around a field are dropped. Where
// the separator is not a comma, a number may be written with a decimal comma ("1234,567").
//
// Columns, by their header names, whatever their case, blanks, "_", "-" and "." and a unit
// in brackets ("East [m]"):
//   the name: name, point, id, nom, matricule (also point name, point id);
//   the coordinates: x, e, east, easting, est; y, n, north, northing, nord; or, for
//     geographic coordinates, lat, latitude and lon, long, longitude (decimal degrees); and
//     the third: z, h, height, elevation, alt, altitude;
//   optional standard deviations in millimetres: sx, sy, sz, or splan and sheight (x and y
//     get splan, the third sheight), as a sigma file's lines give them (TSigmaFile); a row
//     with all of them empty has none;
//   optional tag value and tag number, as the point files' tag block gives them: tag, tag
//     value; tag number.
// Other columns are not read (a warning names them). The name keeps the point files' marks:
// "!" or "?" directly before it leave the point out of the computation (states 1 and 2).
//
// Every problem names the file, the row as a spreadsheet numbers it (the header is row 1)
// and the column by its header name: a missing or doubled column, a row with fewer fields
// than the header (or more that are not empty), an empty or unreadable number, an empty name
// or one with a blank, a name with a character that Latin-1 cannot hold (the result files are
// Latin-1). A row whose fields are all empty is skipped; no other row is. A name given again
// keeps its first row, with a warning "duplicate".
class TPointTable {
public:
    // What the coordinate columns are called.
    enum class TAxes {
        kPlane,      // x and y (and the third): a plane, a projection or Cartesian axes
        kGeographic, // lat and lon (and the third), in decimal degrees
    };
    // One point of the table.
    struct TRow {
        std::int64_t fRow = 0;       // as a spreadsheet numbers it
        int fState = 0;              // 0, or 1 ("!") and 2 ("?") as marked
        std::string fName;           // Latin-1, without its mark
        double fCoordinates[3] = {}; // x or lon, y or lat, the third
        bool fHasSigma = false;
        double fSigma[3] = {}; // metres, along the coordinates
        double fTagValue = -1.0;
        int fTagNumber = -1;
    };
    // At most this many problems are named; the others are counted.
    static constexpr std::size_t kMaxProblems = 20;

    // Reads the file; `what` names the table in messages and warnings ("new table"). False
    // when it cannot be read or has problems: each goes to errorText as a line
    // `new table "pts.csv", row 7, column "East": "12a" is not a number` and a line feed.
    bool Read(const std::string& path, const std::string& what, TAxes axes, std::string& errorText,
              TWarningList& warnings);
    // The same for the file's bytes.
    bool ReadText(const std::string& text, const std::string& path, const std::string& what,
                  TAxes axes, std::string& errorText, TWarningList& warnings);

    const std::vector<TRow>& GetRows() const { return fRows; }
    // Whether the table has standard deviation columns.
    bool HasSigmaColumns() const { return fSigmaColumns; }
    // The separator found: '\t', ';', ',' or ' ' for blanks.
    char GetSeparator() const { return fSeparator; }

private:
    class TParser;

    std::vector<TRow> fRows;
    bool fSigmaColumns = false;
    char fSeparator = ',';
};

} // namespace kelvo

#endif
