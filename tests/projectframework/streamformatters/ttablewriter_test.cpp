/*
 * Tests TTableWriter and TPositionTableWriter, which write table cells through a bound formatter.
 * Binding, whether in the constructor or through SetFormatter, copies the formatter's point and
 * table layout values and its separator. Each cell sets its own width, alignment, decimals and,
 * for length and angle cells, the unit format; these settings stay on the formatter afterwards.
 * TPositionTableWriter adds coordinate triples chosen by the vector's kind, and a local-frame flag
 * taken from the formatter's frame.
 */
#include "projectframework/streamformatters/ttablewriter.h"

#include <gtest/gtest.h>

#include <string>

#include "formatters.h"
#include "kindframe.h"
#include "numeric/tangle.h"
#include "numeric/tlength.h"
#include "numeric/tpositionvector.h"
#include "projectframework/streamformatters/tpositiontablewriter.h"

namespace kelvo {
namespace {

using testing::TKindFrame;
using testing::TTextWriter;

constexpr double kPi = 3.14159265358979323846;

TEST(TableWriter, CopiesTheLayoutsAndTheSeparatorWhenBound) {
    // Every argument is distinct, so each getter can be traced to one constructor argument. For
    // example, the coordinate width 21 and decimals 31 are the second and third point-layout
    // values.
    const TPointLayout points(11, 21, 31, 41, 51, true, 71);
    const TTableLayout table(12, 22, 32, 42, 52, 62, 72, false);
    TTextWriter output(points, table);
    output->SetSeparator("  ");
    const TTableWriter writer(&*output);
    EXPECT_EQ(writer.GetFormatter(), &*output);
    EXPECT_EQ(writer.GetNameWidth(), 11);
    EXPECT_EQ(writer.GetTableWidth2(), 22);
    EXPECT_EQ(writer.GetTableWidth3(), 32);
    EXPECT_EQ(writer.GetCoordinateWidth(), 21);
    EXPECT_EQ(writer.GetPointSetting4(), 41);
    EXPECT_EQ(writer.GetCoordinateDecimals(), 31);
    EXPECT_EQ(writer.GetPointSetting5(), 51);
    EXPECT_EQ(writer.GetTableSetting5(), 52);
    EXPECT_EQ(writer.GetTableSetting7(), 72);
    EXPECT_EQ(writer.GetTableSetting4(), 42);
    EXPECT_EQ(writer.GetTableSetting6(), 62);
    EXPECT_EQ(writer.GetSeparator(), "  ");

    // An unbound writer ignores cells. Binding it later copies the same layout values as the
    // constructor does.
    TTableWriter later;
    EXPECT_EQ(later.GetFormatter(), nullptr);
    later.WriteCell(5, "unbound writers write nothing");
    later.SetFormatter(&*output);
    EXPECT_EQ(later.GetTableSetting6(), 62);
}

// WriteLeftCell pads on the right ("NOM" to 6). WriteReal(8, 3, ...) right-aligns "3.142" in 8.
// The Sep variants append the "|" separator after their cell. A cell wider than its width is
// written in full, and WriteInt(5, -42) gives "  -42".
TEST(TableWriter, CellsSetTheirOwnWidthAndAlignment) {
    TTextWriter output;
    output->SetSeparator("|");
    TTableWriter writer(&*output);
    writer.WriteLeftCell(6, "NOM");
    writer.WriteReal(8, 3, 3.14159); // right-aligned: the left alignment was undone
    writer.WriteCellSep(4, "X");
    writer.WriteLeftCellSep(4, "Y");
    writer.WriteCell(2, "longer than its width");
    writer.WriteInt(5, -42);
    output->WriteString("|");
    writer.WriteCell(4, "\xC9T\xC9"); // Latin-1 bytes are written as they are
    output->WriteDouble(2.5);         // decimals and fixed notation stay in force
    output->EndLine();
    EXPECT_EQ(output.Text(), "NOM      3.142   X|Y   |longer than its width  -42| \xC9T\xC9"
                             "2.500\n");
}

// Length format 2 is millimetres with decimals 5 - 3 = 2, so 0.0123456 m gives "  12.35". Format 1
// writes metres: -1.5 becomes "   -1.500" in width 9. Angle format 1 is gon: -pi/2 is -100 gon and
// is written as 300.0000. The last cell's formats, width and decimals remain on the formatter.
TEST(TableWriter, LengthAndAngleCellsSelectTheirFormats) {
    TTextWriter output;
    TTableWriter writer(&*output);
    writer.WriteLengthCell(7, 5, 2, TLength(0.0123456)); // millimetres, 5 - 3 decimals
    writer.WriteLengthCell(9, 3, 1, TLength(-1.5));
    writer.WriteAngleCell(10, 4, 1, TAngle(-kPi / 2.0));
    EXPECT_EQ(output->GetLengthFormat(), 1);
    EXPECT_EQ(output->GetAngleFormat(), 1);
    EXPECT_EQ(output->GetValueWidth(), 10);
    EXPECT_EQ(output->GetValueDecimals(), 4);
    EXPECT_EQ(output.Text(), "  12.35   -1.500  300.0000");
}

// A triple is three cells of the given width and decimals joined by the separator string. A kind-1
// vector gives only two cells and a trailing separator. The last triple uses millimetres with 4 -
// 3 = 1 decimal: 0.001 m gives "   1.0" after the left-aligned "P1  ".
TEST(PositionTableWriter, TriplesWriteTheCoordinatesOfTheVectorsKind) {
    TTextWriter output;
    TPositionTableWriter writer(&*output, 3);
    EXPECT_EQ(writer.GetOption(), 3);
    writer.WriteTriple(8, 2, 1, ",", TPositionVector(1.0, 2.0, 3.0, 0));
    output->WriteString("|");
    writer.WriteTripleByKind(8, 2, 1, ",", TPositionVector(4.0, 5.0, 6.0, 2)); // x, y, h
    output->WriteString("|");
    writer.WriteTripleByKind(8, 2, 1, ",", TPositionVector(0.5, 0.25, 7.0, 1)); // two lengths
    output->WriteString("|");
    writer.WriteLeftCell("P1", 4);
    // Millimetres with 4 - 3 decimals.
    writer.WriteTriple(6, 4, 2, " ", TPositionVector(0.001, 0.002, 0.003, 0));
    EXPECT_EQ(output.Text(), "    1.00,    2.00,    3.00|    4.00,    5.00,    6.00|"
                             "    0.00,    0.00,|P1     1.0    2.0    3.0");
}

TEST(PositionTableWriter, LocalFrameFlagMarksTheRegisteredFrameZero) {
    struct Case {
        int id;
        bool registered;
        unsigned char flag;
    };
    // The flag is 0 only for a registered frame with id 0. An unregistered id 0 or a registered id
    // 3 gives 1, as does a formatter with no frame.
    const Case cases[] = {{0, true, 0}, {0, false, 1}, {3, true, 1}};
    for (const Case& c : cases) {
        TKindFrame frame(c.id, c.registered);
        TTextWriter output;
        output->SetFrame(&frame);
        const TPositionTableWriter writer(&*output, 0);
        EXPECT_EQ(writer.GetLocalFrameFlag(), c.flag) << c.id << " " << c.registered;
    }
    TTextWriter output;
    EXPECT_EQ(TPositionTableWriter(&*output, 0).GetLocalFrameFlag(), 1) << "no frame";
}

} // namespace
} // namespace kelvo
