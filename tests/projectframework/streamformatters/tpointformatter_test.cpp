/*
 * Exercises TPointFormatter as a line-based reader and writer of point records, using in-memory
 * reader and writer helpers and temporary files. The tests cover how the mode argument opens a
 * stream, the settings and layouts taken at construction, line reading with its 256-character
 * limit, skipping blanks and comment lines, parsing of point records with tags and remarks, and
 * formatted writing of points, vectors and values. Most reading cases run with both LF and CRLF
 * line ends, so every expectation must hold whichever line end is used. Messages are compared as
 * exact strings, so the wording is part of what the tests pin down.
 */
#include "projectframework/streamformatters/tpointformatter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "formatters.h"
#include "kindframe.h"
#include "numeric/tdouble.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointname.h"
#include "points/tspatialposition.h"
#include "projectframework/streamformatters/taanglefilter.h"
#include "projectframework/streamformatters/talengthfilter.h"
#include "projectframework/streamformatters/tapositionfilter.h"

namespace kelvo {
namespace {

using testing::LineEnd;
using testing::TKindFrame;
using testing::TTempFile;
using testing::TTextReader;
using testing::TTextWriter;
using testing::WithLineEnds;

// Peek returns this when no character is left. The record cases use it as the expected next
// character when a record runs to the end of the file.
constexpr int kEnd = TTextFileStream::kEndOfFile;

// A path that cannot be opened does not make the formatter Failed. The message is set, and later
// reads behave as if at end of file, giving the text "end of file".
TEST(PointFormatter, OpeningFailureLeavesAMessageAndAnEmptyStream) {
    TStreamDescription missing;
    missing.SetFileName("/nonexistent-kelvo-dir/points.txt");
    // With mode 1 the failure is reported as a missing input file, and with mode 0 as a missing
    // output file.
    TPointFormatter reader(1, missing);
    EXPECT_EQ(reader.GetMessage(), "No input file to open, check the path");
    EXPECT_FALSE(reader.Failed());
    std::string line;
    reader.ReadLine(line);
    EXPECT_EQ(line, "end of file");
    EXPECT_TRUE(reader.AtEnd());

    TPointFormatter writer(0, missing);
    EXPECT_EQ(writer.GetMessage(), "No output file to open, check the path");
    // A write to the unopened writer is expected to return quietly, with the text going nowhere.
    writer.WriteString("lost");

    TTempFile file("P1 1 2 3\n");
    TStreamDescription existing;
    existing.SetFileName(file.Path());
    // Mode 2 opens nothing even though the file exists. The output message is set, and Peek sees
    // kEnd at once.
    TPointFormatter other(2, existing);
    EXPECT_EQ(other.GetMessage(), "No output file to open, check the path")
        << "another mode opens nothing";
    EXPECT_EQ(other.Peek(), kEnd);
}

// The settings feed the getters: length format 2 selects the millimetre filter, and coordinate
// form 3 appears as angle format 3 with the DMS filter. Frame code 11 is stored, but construction
// resolves no frame, so GetFrame stays null.
TEST(PointFormatter, ConstructionTakesTheSettingsAndLayouts) {
    TTempFile file("");
    TStreamDescription description;
    description.SetFileName(file.Path());
    TFormatSettings settings;
    settings.SetFrameCode(11);
    settings.SetCoordinateForm(3);
    settings.SetLengthFormat(2);
    description.SetSettings(settings);

    // Without explicit layouts, the defaults give value width 13, 6 decimals, point-layout setting
    // 7 equal to 2, a three-blank separator and the format name "default".
    const TPointFormatter plain(1, description);
    EXPECT_EQ(plain.GetMessage(), "");
    EXPECT_EQ(plain.GetAngleFormat(), 3);
    EXPECT_EQ(plain.GetAngleFilter(), &TDmsFilter::Instance());
    EXPECT_EQ(plain.GetLengthFormat(), 2);
    EXPECT_EQ(plain.GetLengthFilter(), &TMillimetreFilter::Instance());
    EXPECT_EQ(plain.GetCoordinateKind(), 1);
    EXPECT_EQ(plain.GetPositionFilter(), &TPhiLambdaHPositionFilter::Instance());
    EXPECT_EQ(plain.GetFrame(), nullptr);
    EXPECT_EQ(plain.GetValueWidth(), 13);
    EXPECT_EQ(plain.GetValueDecimals(), 6);
    EXPECT_EQ(plain.GetPointLayoutSetting7(), 2);
    EXPECT_EQ(plain.GetSeparator(), "   ");
    EXPECT_FALSE(plain.GetFlag());
    EXPECT_EQ(plain.FormatName(), "default");

    // TPointLayout's first three arguments become the name width (9), value width (14) and value
    // decimals (5). TTableLayout's third argument is setting 3 (7).
    const TPointLayout points(9, 14, 5, 7, 5, false, 9);
    const TTableLayout table(9, 12, 7, 5, 7, 7, 5, false);
    TPointFormatter laid(1, description, points, table);
    EXPECT_EQ(laid.GetValueWidth(), 14);
    EXPECT_EQ(laid.GetValueDecimals(), 5);
    EXPECT_EQ(laid.GetPointLayout().GetNameWidth(), 9);
    EXPECT_EQ(laid.GetTableLayout().GetSetting3(), 7);
    laid.SetPointLayoutSetting7(4);
    EXPECT_EQ(laid.GetPointLayoutSetting7(), 4);
    laid.SetFlag(true);
    EXPECT_TRUE(laid.GetFlag());
    // SetFrame follows the same rule as the other setters: it returns null the first time, then
    // the frame it replaces.
    EXPECT_EQ(laid.SetValueWidth(3), 14) << "setters return the previous value";
    TKindFrame frame;
    EXPECT_EQ(laid.SetFrame(&frame), nullptr);
    EXPECT_EQ(laid.SetFrame(nullptr), &frame);
    // Kind 7 has no position filter, so the filter chosen for kind 1 stays in place.
    laid.SetCoordinateKind(7);
    EXPECT_EQ(laid.GetCoordinateKind(), 7);
    EXPECT_EQ(laid.GetPositionFilter(), &TPhiLambdaHPositionFilter::Instance())
        << "a kind without a reader keeps the current filter";
}

// Angle formats 4 and -1 and length format 3 find no filter, so an assertion in the stream
// formatter source aborts the process. The pattern matches the assertion text and the source path.
TEST(PointFormatterDeathTest, UnknownFormatCodesStopTheProgram) {
    TTextReader reader("");
    const char* const expected =
        "filter != 0.*source/projectframework/streamformatters/tastreamformatter";
    EXPECT_DEATH(reader->SetAngleFormat(4), expected);
    EXPECT_DEATH(reader->SetAngleFormat(-1), expected);
    EXPECT_DEATH(reader->SetLengthFormat(3), expected);
}

// A line longer than 256 characters is split. The first 256 characters are returned, the 257th is
// dropped, and the rest is the next line. For the 300-character line that rest is 300 - 257 = 43
// characters. For a line of exactly 256, the dropped character is its line end.
TEST(PointFormatter, ReadLineInBothLineEndStyles) {
    const std::string longLine(300, 'a');
    const std::string exact(256, 'b');
    for (LineEnd style : {LineEnd::kLf, LineEnd::kCrLf}) {
        SCOPED_TRACE(::testing::Message() << style);
        TTextReader reader(WithLineEnds(
            "  title \xC9t\xE9\n\n" + longLine + "\n" + exact + "\nnext\nlast", style));
        std::string line;
        reader->ReadLine(line);
        EXPECT_EQ(line, "  title \xC9t\xE9") << "a line never ends in a carriage return";
        reader->ReadLine(line);
        EXPECT_EQ(line, "") << "an empty line";
        reader->ReadLine(line);
        EXPECT_EQ(line, longLine.substr(0, 256));
        reader->ReadLine(line);
        EXPECT_EQ(line, longLine.substr(257)) << "the 257th character is dropped";
        reader->ReadLine(line);
        EXPECT_EQ(line, exact);
        reader->ReadLine(line);
        EXPECT_EQ(line, "next") << "the line end after 256 characters is the one dropped";
        reader->ReadLine(line);
        EXPECT_EQ(line, "last");
        // The last line has no line end. After reading it, AtEnd is true but Failed is not, and
        // one more read gives the text "end of file".
        EXPECT_TRUE(reader->AtEnd());
        EXPECT_FALSE(reader->Failed());
        reader->ReadLine(line);
        EXPECT_EQ(line, "end of file");
    }
}

// SkipBlanks stops at the '%' on the same line. AtEndAfterComments then skips blanks and whole
// comment lines and stops on 'P'. The 300-character comment is longer than ReadLine's 256 limit,
// yet it is still skipped whole.
TEST(PointFormatter, SkipBlanksAndCommentLines) {
    const std::string longComment = "% " + std::string(300, 'c') + " 0.05\n";
    for (LineEnd style : {LineEnd::kLf, LineEnd::kCrLf}) {
        TTextReader reader(WithLineEnds(" \t %x\n  % one\n" + longComment + "%two\n \t P1", style));
        reader->SkipBlanks();
        EXPECT_EQ(reader->Peek(), '%') << "tabs are blanks";
        EXPECT_FALSE(reader->AtEndAfterComments());
        EXPECT_EQ(reader->Peek(), 'P') << "a comment line is skipped whole, however long";
    }
    // A file of nothing but comments, the last without a line end, counts as ended.
    TTextReader comments("% only comments\n  % here");
    EXPECT_TRUE(comments->AtEndAfterComments());
}

// Expected outcome of one ReadPoint call. Defined maps to status kind 2, otherwise 0. Tag value
// and tag number are -1 when absent. Tag text and remark are words joined by single blanks, each
// followed by a blank. The message is the formatter's message, and next is what Peek returns
// afterwards.
struct RecordCase {
    const char* text;
    const char* name;
    bool defined;
    double tagValue;
    int tagNumber;
    const char* tagText;
    const char* remark;
    const char* message;
    int next;
};

// After '$' come an optional tag value, an optional integer tag number, then tag text. A word that
// is not a number moves on to tag text ("$abc 7" gives text "abc 7 "). A blank right after '$'
// skips the value ("$ 12" gives number 12). A remark starts only at a word-leading '%' or '#', so
// "t%r" stays tag text. Runs of blanks collapse ("first  second" gives "first second "). An unread
// trailing word is left in place, so Peek sees 'e' of "extra". A bad coordinate leaves Peek on the
// next word, such as '2'.
const RecordCase kRecords[] = {
    {"P1 1.0 2.0 3.0\n", "P1", true, -1.0, -1, "", "", "", '\n'},
    {"  P1 1.0 2.0 3.0    \n", "P1", true, -1.0, -1, "", "", "", '\n'},
    {"P1 1.0 2.0 3.0 $0.5 12 abc def % note\n", "P1", true, 0.5, 12, "abc def ", "note ", "", '\n'},
    {"P1 1 2 3 $ 12 abc\n", "P1", true, -1.0, 12, "abc ", "", "", '\n'},
    {"P1 1 2 3 $-2.5\n", "P1", true, -2.5, -1, "", "", "", '\n'},
    {"P1 1 2 3 $abc 7\n", "P1", true, -1.0, -1, "abc 7 ", "", "", '\n'},
    {"P1 1 2 3 # first  second \n", "P1", true, -1.0, -1, "", "first second ", "", '\n'},
    {"P1 1 2 3 $1 2 t%r\n", "P1", true, 1.0, 2, "t%r ", "", "", '\n'},
    // The tag numbers are taken from the record's own line only.
    {"P1 1 2 3 $\nP2 4 5 6\n", "P1", true, -1.0, -1, "", "", "", '\n'},
    {"P1 1 2 3 $0.5 \n17 4 5 6\n", "P1", true, 0.5, -1, "", "", "", '\n'},
    // A remark mark where the record starts: no name, no coordinates, and the record ends
    // at its own line end (comment lines are the caller's to skip).
    {"% comment\nP1 1 2 3\n", "", false, -1.0, -1, "", "comment ", "No coordinates to read", '\n'},
    {"  # \nP1 1 2 3\n", "", false, -1.0, -1, "", "", "No coordinates to read", '\n'},
    // Blanks (spaces, tabs, other white space of the line) before a line end never let a
    // part of the record reach into the next line.
    {"P1 1 2 3 $0.5 12 \n17 4 5 6\n", "P1", true, 0.5, 12, "", "", "", '\n'},
    {"P1 1 2 3 $ 9 \nP2 4 5 6\n", "P1", true, -1.0, 9, "", "", "", '\n'},
    {"P1 1 2 3 % \nP2 4 5 6\n", "P1", true, -1.0, -1, "", "", "", '\n'},
    {"P1 1 2 3 $1 2 pillar\t\nP2 4 5 6\n", "P1", true, 1.0, 2, "pillar ", "", "", '\n'},
    {"P1 1 2 3 # r\t\nP2 4 5 6\n", "P1", true, -1.0, -1, "", "r ", "", '\n'},
    {"P1 1 2 3 $0.5\t\n17 4 5 6\n", "P1", true, 0.5, -1, "", "", "", '\n'},
    {"P1 1 2 3 $\t\v\f\n17 4 5 6\n", "P1", true, -1.0, -1, "", "", "", '\n'},
    {"P1\t1\t2\t3\t$0.5\t12\tt\t%\tr\t\n", "P1", true, 0.5, 12, "t ", "r ", "", '\n'},
    {"P1 1 2\t\n3 4 5\n", "P1", false, -1.0, -1, "", "", "There's only two coordinates to read",
     '\n'},
    {"P1 \t\n1 2 3\n", "P1", false, -1.0, -1, "", "", "No coordinates to read", '\n'},
    // A coordinate ends at a blank, a line end or the end of the file.
    {"P1 3554.7.4991 2\n", "P1", false, -1.0, -1, "", "", "The <x> coordinate is not valid", '2'},
    {"P1 1 3554.7.4991\n", "P1", false, -1.0, -1, "", "", "The <y> coordinate is not valid", '\n'},
    {"P1 1 2 3$0.5\n", "P1", false, -1.0, -1, "", "", "The <z> coordinate is not valid", '\n'},
    {"P1 1 2 3x # r\n", "P1", false, -1.0, -1, "", "r ", "The <z> coordinate is not valid", '\n'},
    {"P1 1 2", "P1", false, -1.0, -1, "", "", "There's only two coordinates to read", kEnd},
    {"P\xC9 1 2 3 % r\xE9sum\xE9\n", "P\xC9", true, -1.0, -1, "", "r\xE9sum\xE9 ", "", '\n'},
    {"P1 1 2 3 extra\n", "P1", true, -1.0, -1, "", "", "", 'e'},
    {"P1 1 2 3", "P1", true, -1.0, -1, "", "", "", kEnd},
    {"P1\n", "P1", false, -1.0, -1, "", "", "No coordinates to read", '\n'},
    {"P1 1 2\n", "P1", false, -1.0, -1, "", "", "There's only two coordinates to read", '\n'},
    {"P1 1 x 3 % r\n", "P1", false, -1.0, -1, "", "", "The <y> coordinate is not valid", '3'},
    {"   \n", "", false, -1.0, -1, "", "", "No coordinates to read", '\n'},
};

// The point starts with a remark and tag value 9, so each case also shows that ReadPoint resets
// them. A position is always attached and bound to the reader's frame, even when the record fails.
// Each case gets a fresh reader.
TEST(PointFormatter, ReadPointRecordsInBothLineEndStyles) {
    TKindFrame frame;
    for (LineEnd style : {LineEnd::kLf, LineEnd::kCrLf}) {
        for (const RecordCase& c : kRecords) {
            SCOPED_TRACE(::testing::Message() << style << " [" << c.text << "]");
            TTextReader reader(WithLineEnds(c.text, style));
            reader->SetFrame(&frame);
            TSpatialPoint point;
            point.SetRemark("old remark");
            point.SetTagValue(9.0);
            reader->ReadPoint(point);
            EXPECT_EQ(point.GetNameText(), c.name);
            ASSERT_NE(point.GetPosition(), nullptr);
            const TSpatialPosition& position = *point.GetPosition();
            EXPECT_EQ(position.GetFrame(), &frame);
            EXPECT_EQ(position.GetStatusKind(), c.defined ? 2 : 0);
            if (c.defined) {
                EXPECT_EQ(position.GetVector().GetComponent(2), 3.0);
            }
            EXPECT_EQ(point.GetTagValue(), c.tagValue);
            EXPECT_EQ(point.GetName().GetTagNumber(), c.tagNumber);
            EXPECT_EQ(point.GetName().GetTagText(), c.tagText);
            EXPECT_EQ(point.GetRemark(), c.remark);
            EXPECT_EQ(reader->GetMessage(), c.message);
            // Only a record that ends the file leaves the stream failed (its end was peeked).
            EXPECT_EQ(reader->Failed(), c.next == kEnd);
            EXPECT_EQ(reader->Peek(), c.next);
        }
    }
}

// Records one after another, as the point section reader goes through them.
TEST(PointFormatter, ConsecutiveRecordsWithCommentsBetween) {
    // ReadPoint leaves the rest of the record's line unread, so ReadLine consumes it before the
    // next check. AtEndAfterComments skips the comment and blank lines between records.
    for (LineEnd style : {LineEnd::kLf, LineEnd::kCrLf}) {
        TTextReader reader(
            WithLineEnds("P1 1 2 3 $0.5\n% skipped\nP2 4 5 6 # r\n\nP3 7 8 9", style));
        std::string rest;
        std::string names;
        TSpatialPoint point;
        while (!reader->AtEndAfterComments()) {
            reader->ReadPoint(point);
            // A record that yields no name is left out of the collected names.
            if (!point.GetNameText().empty()) {
                names += point.GetNameText() + " ";
            }
            reader->ReadLine(rest);
        }
        EXPECT_EQ(names, "P1 P2 P3 ") << style;
    }
}

// Layout (6, 10, 3, ...) gives name width 6, value width 10 and 3 decimals. WritePoint replaces
// the 4 and 1 set just before and keeps the new values afterwards. The name is right-aligned ("
// P1"), then each coordinate is preceded by the three-blank separator. For example, "1.500" is
// padded to 10, giving 3 + 5 = 8 blanks.
TEST(PointFormatter, WritePointWritesNameSeparatorAndCoordinates) {
    TKindFrame frame;
    const TPointLayout layout(6, 10, 3, 6, 4, false, 2);
    TTextWriter writer(layout, TTableLayout());
    TSpatialPoint point;
    point.SetNameText("P1");
    point.SetPosition(std::make_unique<TSpatialPosition>(&frame, 1.5, 2.5, -3.5, 0));
    writer->SetValueWidth(4);
    writer->SetValueDecimals(1);
    writer->WritePoint(point);
    EXPECT_EQ(writer->GetValueWidth(), 10);
    EXPECT_EQ(writer->GetValueDecimals(), 3);
    writer->EndLine();

    TSpatialPoint bare;
    bare.SetNameText("LONGNAME1");
    // A name longer than its width is written whole, followed by the separator.
    writer->WritePoint(bare); // no position: name and separator only
    writer->EndLine();
    TSpatialPoint empty;
    empty.SetNameText("E");
    empty.SetPosition(std::make_unique<TSpatialPosition>(&frame));
    writer->WritePoint(empty); // an undefined position is not written
    writer->EndLine();
    EXPECT_EQ(writer.Text(), "    P1        1.500        2.500       -3.500\n"
                             "LONGNAME1   \n"
                             "     E   \n");
}

// Vector components are separated by the three-blank separator with no leading one: "  1.00", then
// 3 + 2 blanks, then "2.00". WriteValue of 1/3 with width 6 and 2 decimals gives "  0.33". Bytes
// above 0x7F in a name pass through unchanged. Apply and ApplyToOutput both run the given function
// on the formatter.
TEST(PointFormatter, WriteVectorValueAndName) {
    TTextWriter writer;
    writer->SetValueWidth(6);
    writer->SetValueDecimals(2);
    writer->WriteVector(TPositionVector(1.0, 2.0, 3.0, 0));
    writer->WriteString("|");
    writer->WriteValue(TDouble(1.0 / 3.0));
    TDouble undefined(5.0);
    undefined.SetDefined(0);
    writer->WriteValue(undefined); // nothing at all
    writer->WriteString("|");
    writer->WriteName(TSpatialPointName("N\xC9"));
    writer->WriteString("|");
    writer->WriteInt(-12);
    writer->WriteChar('c');
    writer->Apply([](TAStreamFormatter& f) -> TAStreamFormatter& { return f.WriteChar('<'); });
    writer->ApplyToOutput(
        [](TAStreamFormatter& f) -> TAStreamFormatter& { return f.WriteChar('>'); });
    writer->EndLine();
    EXPECT_EQ(writer.Text(), "  1.00     2.00     3.00|  0.33|        N\xC9|-12c<>\n");
}

// Output is buffered past the line end; a write the file system refuses shows at Flush.
TEST(TPointFormatterWriteTest, FlushReportsAWriteFailure) {
    // Opening /dev/full succeeds, but every write to it fails for lack of space. Systems without
    // it skip this test.
    if (std::FILE* probe = std::fopen("/dev/full", "wb")) {
        std::fclose(probe);
    } else {
        GTEST_SKIP() << "no /dev/full";
    }
    TStreamDescription description;
    description.SetFileName("/dev/full");
    TPointFormatter writer(0, description);
    ASSERT_EQ(writer.GetMessage(), "");
    writer.WriteString("line");
    writer.EndLine();
    // EndLine raises no error. The refused write appears only when Flush returns false, which also
    // marks the formatter Failed.
    EXPECT_FALSE(writer.Flush());
    EXPECT_TRUE(writer.Failed());
}

} // namespace
} // namespace kelvo
