#ifndef KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TTABLEWRITER_H
#define KELVO_PROJECTFRAMEWORK_STREAMFORMATTERS_TTABLEWRITER_H

#include <string>

namespace kelvo {

class TAngle;
class TLength;
class TPointFormatter;

// Writes the cells of text tables to an output point formatter (not owned): texts right- or
// left-aligned in a width, reals, integers, lengths and angles. When bound to a formatter it
// copies the widths and decimals of the formatter's point layout and table layout and the
// formatter's separator; the result writers read them back when they build their lines.
//
// Each cell sets its own width, which applies to the one item written; the decimals, the
// notation, the alignment and the length and angle formats a cell sets stay in force for
// later output until changed. A text longer than its width is written whole. No cell
// writes a line end. A writer that is not bound writes nothing.
class TTableWriter {
public:
    // Not bound to a formatter yet; all widths 0 and the separator empty.
    TTableWriter() = default;
    explicit TTableWriter(TPointFormatter* formatter);
    TTableWriter(const TTableWriter&) = default;
    TTableWriter& operator=(const TTableWriter&) = default;
    virtual ~TTableWriter() = default;

    // Binds the writer to the formatter and copies its layouts' settings and its separator.
    void SetFormatter(TPointFormatter* formatter);
    TPointFormatter* GetFormatter() const { return fFormatter; }

    // The text right-aligned in the width.
    void WriteCell(int width, const std::string& text);
    // WriteCell, then the separator.
    void WriteCellSep(int width, const std::string& text);
    // The text left-aligned in the width; the alignment is right again afterwards.
    void WriteLeftCell(int width, const std::string& text);
    // WriteLeftCell, then the separator.
    void WriteLeftCellSep(int width, const std::string& text);
    // The real right-aligned in the width, with the decimals, in fixed notation.
    void WriteReal(int width, int decimals, double value);
    // The integer right-aligned in the width.
    void WriteInt(int width, int value);
    // Selects the length format (0 km, 1 m, 2 mm), sets the formatter's value width and
    // decimals and writes the length through the length filter.
    void WriteLengthCell(int width, int decimals, int lengthFormat, const TLength& length);
    // Selects the angle format (0 rad, 1 gon, 2 gon subunits, 3 DMS), sets the formatter's
    // value width and decimals and writes the angle through the angle filter.
    void WriteAngleCell(int width, int decimals, int angleFormat, const TAngle& angle);

    // The settings copied when the writer was bound.
    int GetNameWidth() const { return fNameWidth; }
    int GetTableWidth2() const { return fTableWidth2; }
    int GetTableWidth3() const { return fTableWidth3; }
    int GetCoordinateWidth() const { return fCoordinateWidth; }
    int GetPointSetting4() const { return fPointSetting4; }
    int GetCoordinateDecimals() const { return fCoordinateDecimals; }
    int GetPointSetting5() const { return fPointSetting5; }
    int GetTableSetting5() const { return fTableSetting5; }
    int GetTableSetting7() const { return fTableSetting7; }
    int GetTableSetting4() const { return fTableSetting4; }
    int GetTableSetting6() const { return fTableSetting6; }
    const std::string& GetSeparator() const { return fSeparator; }

private:
    TPointFormatter* fFormatter = nullptr;
    int fNameWidth = 0;
    int fTableWidth2 = 0;
    int fTableWidth3 = 0;
    int fCoordinateWidth = 0;
    int fPointSetting4 = 0;
    int fCoordinateDecimals = 0;
    int fPointSetting5 = 0;
    int fTableSetting5 = 0;
    int fTableSetting7 = 0;
    int fTableSetting4 = 0;
    int fTableSetting6 = 0;
    std::string fSeparator;
};

} // namespace kelvo

#endif
