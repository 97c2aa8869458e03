// The point tables of spreadsheets and field software: the forms one table takes when it is
// exported, the columns' names, and the problems named with their rows and columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/tpointtable.h"
#include "twarninglist.h"

namespace kelvo {
namespace {

struct TRead {
    bool read;
    std::vector<TPointTable::TRow> rows;
    std::string errors;
    TWarningList warnings;
};

TRead Read(const std::string& text, TPointTable::TAxes axes = TPointTable::TAxes::kPlane) {
    TPointTable table;
    TRead result;
    result.read = table.ReadText(text, "t.csv", "new table", axes, result.errors, result.warnings);
    result.rows = table.GetRows();
    return result;
}

// One table in the forms spreadsheets and field software give it: the same points, in the same
// rows, whatever the separator, the decimal mark, the quoting, the encoding and the line ends.
TEST(TPointTableTest, EveryExportFormOfATableGivesItsPoints) {
    struct TCase {
        const char* form;
        std::string text;
    };
    const TCase cases[] = {
        {"comma, UTF-8 name quoted", "Name,X,Y,Z,Tag,Tag number\n"
                                     "P1,1000.5,2000.25,300,1.55,12\n"
                                     "\"C\xC3\xB4te\",1001,2001,301.125,,\n"
                                     "!P3,-5e2,2002,302,0,3\n"},
        {"semicolon, decimal commas, CRLF, French names", "nom;est;nord;altitude;tag;tag number\r\n"
                                                          "P1;1000,5;2000,25;300;1,55;12\r\n"
                                                          "C\xC3\xB4te;1001;2001;301,125;;\r\n"
                                                          "!P3;-500;2002;302;0;3\r\n"},
        {"tab, units in brackets, Latin-1",
         "Point\tEasting [m]\tNorthing (m)\tH\tTag value\tTag_number\n"
         "P1\t1000.5\t2000.25\t300\t1.55\t12\n"
         "C\xF4te\t1001\t2001\t301.125\t\t\n"
         "!P3\t-500\t2002\t302\t0\t3\n"},
        {"blanks", "  id    e       n       elevation  tag  tagnumber\n"
                   "  P1  1000.5  2000.25  300        1.55  12\n"
                   "  C\xF4te 1001  2001  301.125\n"
                   "  !P3 -500 2002 302 0 3\n"},
        {"byte-order mark, quotes around separators and line ends, a column not read",
         "\xEF\xBB\xBF\"Point name\",Remark,x,y,z,tag,\"tag number\"\n"
         "P1,\"pillar, \"\"north\"\"\nroof\",1000.5,2000.25,300,1.55,12\n"
         "\"C\xC3\xB4te\",,1001,2001,301.125,,\n"
         "!P3,,-500,2002,302,0,3\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.form);
        const TRead read = Read(c.text);
        ASSERT_TRUE(read.read) << read.errors;
        ASSERT_EQ(read.rows.size(), 3u);
        const TPointTable::TRow& p1 = read.rows[0];
        EXPECT_EQ(p1.fRow, 2);
        EXPECT_EQ(p1.fName, "P1");
        EXPECT_EQ(p1.fState, 0);
        EXPECT_EQ(p1.fCoordinates[0], 1000.5);
        EXPECT_EQ(p1.fCoordinates[1], 2000.25);
        EXPECT_EQ(p1.fCoordinates[2], 300.0);
        EXPECT_EQ(p1.fTagValue, 1.55);
        EXPECT_EQ(p1.fTagNumber, 12);
        // The name in Latin-1, the result files' encoding; no tag: the point files' -1.
        EXPECT_EQ(read.rows[1].fName, "C\xF4te");
        EXPECT_EQ(read.rows[1].fRow, 3);
        EXPECT_EQ(read.rows[1].fCoordinates[2], 301.125);
        EXPECT_EQ(read.rows[1].fTagValue, -1.0);
        EXPECT_EQ(read.rows[1].fTagNumber, -1);
        EXPECT_EQ(read.rows[2].fName, "P3");
        EXPECT_EQ(read.rows[2].fState, 1);
        EXPECT_EQ(read.rows[2].fCoordinates[0], -500.0);
        EXPECT_EQ(read.rows[2].fTagNumber, 3);
    }
}

TEST(TPointTableTest, GeographicColumnsAndStandardDeviations) {
    // Longitude first whatever the columns' order; splan and sheight in millimetres give
    // plan, plan, height in metres; a row without them has none.
    const TRead read = Read("name;lat;Long;h;splan;sheight\n"
                            "A;48,5;7,25;310,5;5;10\n"
                            "B;48,6;7,35;320;;\n",
                            TPointTable::TAxes::kGeographic);
    ASSERT_TRUE(read.read) << read.errors;
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].fCoordinates[0], 7.25);
    EXPECT_EQ(read.rows[0].fCoordinates[1], 48.5);
    EXPECT_TRUE(read.rows[0].fHasSigma);
    EXPECT_DOUBLE_EQ(read.rows[0].fSigma[0], 0.005);
    EXPECT_DOUBLE_EQ(read.rows[0].fSigma[1], 0.005);
    EXPECT_DOUBLE_EQ(read.rows[0].fSigma[2], 0.010);
    EXPECT_FALSE(read.rows[1].fHasSigma);
    // x and y are not read for geographic coordinates, nor lat and lon for plane ones.
    const TRead plane = Read("name,x,y,z,lat,lon\nA,1,2,3,4,5\n");
    ASSERT_TRUE(plane.read);
    ASSERT_EQ(plane.warnings.Get().size(), 1u);
    EXPECT_EQ(plane.warnings.Get()[0].fMessage,
              "the columns \"lat\", \"lon\" of the new table \"t.csv\" are not read");
}

TEST(TPointTableTest, ANameGivenAgainKeepsItsFirstRow) {
    const TRead read = Read("name,x,y,z\nA,1,2,3\n\nB,4,5,6\nA,7,8,9\n");
    ASSERT_TRUE(read.read);
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].fCoordinates[0], 1.0);
    ASSERT_EQ(read.warnings.Get().size(), 1u);
    EXPECT_EQ(read.warnings.Get()[0].fCode, "duplicate");
    EXPECT_EQ(read.warnings.Get()[0].fMessage,
              "point A given again on row 5 of the new table \"t.csv\"; the first row is used");
}

// Every problem is named with the row and the column as a spreadsheet shows them, and none
// stops the others from being named.
TEST(TPointTableTest, NamesEveryProblemWithItsRowAndColumn) {
    struct TCase {
        std::string text;
        std::string errors;
    };
    const std::string t = "new table \"t.csv\"";
    const TCase cases[] = {
        {"", t + ": has no header row naming its columns\n"},
        {"name,x,z\nA,1,2\n", t + ", row 1: no column for y (y, n, north, northing or nord)\n"},
        {"name,x,y,z,east\nA,1,2,3,4\n",
         t + ", row 1: two columns for x (x, e, east, easting or est): \"x\" and \"east\"\n"},
        {"name,x,y,z,sx,sy\nA,1,2,3,4,5\n", t + ", row 1: no column for sz\n"},
        {"name,x,y,z\nA,1,2\nB,1O,2,3\nC,1,,3\nD,1,2,3,4\nE,1,2,3,,\n",
         t + ", row 2: 3 fields where the header has 4\n" + t +
             ", row 3, column \"x\": \"1O\" is not a number\n" + t +
             ", row 4, column \"y\": is empty\n" + t +
             ", row 5: 5 fields where the header has 4\n"},
        {"name,x,y,z\n,1,2,3\n\"A B\",1,2,3\n\"\xC5\x81\xC3\xB3\x64\xC5\xBA\",1,2,3\n",
         t + ", row 2, column \"name\": no name\n" + t +
             ", row 3, column \"name\": the name \"A B\" holds a blank, which the result files "
             "cannot hold\n" +
             t +
             ", row 4, column \"name\": the name \"\xC5\x81\xC3\xB3\x64\xC5\xBA\" has a "
             "character that Latin-1, the result files' encoding, cannot hold\n"},
        {"name;x;y;z;sx;sy;sz\nA;1;2;3;-1;1;1\n",
         t + ", row 2, column \"sx\": a standard deviation cannot be negative\n"},
        {"name,x,y,z\n\"A,1,2,3\n", t + ", row 2: a quoted field is not closed\n"},
        {std::string("\xFF\xFEn\0a\0", 6),
         t + ": is UTF-16, which is not read: save it as UTF-8 or Latin-1\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TRead read = Read(c.text);
        EXPECT_FALSE(read.read);
        EXPECT_EQ(read.errors, c.errors);
    }
}

} // namespace
} // namespace kelvo
