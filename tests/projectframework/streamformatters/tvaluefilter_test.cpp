#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formatters.h"
#include "numeric/tangle.h"
#include "numeric/tlength.h"
#include "projectframework/streamformatters/taanglefilter.h"
#include "projectframework/streamformatters/talengthfilter.h"

namespace kelvo {
namespace {

using testing::LineEnd;
using testing::TTextReader;
using testing::TTextWriter;
using testing::WithLineEnds;

constexpr double kPi = 3.14159265358979323846;
constexpr double kGon = kPi / 200.0;
constexpr double kDegree = kPi / 180.0;
constexpr int kEnd = TTextFileStream::kEndOfFile;

TEST(ValueFilters, EachFormatCodeHasOneSharedFilter) {
    EXPECT_EQ(TAAngleFilter::ForFormat(0), &TRadianFilter::Instance());
    EXPECT_EQ(TAAngleFilter::ForFormat(1), &TGonFilter::Instance());
    EXPECT_EQ(TAAngleFilter::ForFormat(2), &TGonSubunitFilter::Instance());
    EXPECT_EQ(TAAngleFilter::ForFormat(3), &TDmsFilter::Instance());
    EXPECT_EQ(TAAngleFilter::ForFormat(4), nullptr);
    EXPECT_EQ(TAAngleFilter::ForFormat(-1), nullptr);
    EXPECT_EQ(TALengthFilter::ForFormat(0), &TKilometreFilter::Instance());
    EXPECT_EQ(TALengthFilter::ForFormat(1), &TMetreFilter::Instance());
    EXPECT_EQ(TALengthFilter::ForFormat(2), &TMillimetreFilter::Instance());
    EXPECT_EQ(TALengthFilter::ForFormat(3), nullptr);
}

struct ReadCase {
    bool angle; // an angle (radians) or a length (metres)
    int format;
    const char* text;
    bool defined;
    double value;
    const char* message;
    int next; // the character in front of the stream afterwards
};

// Reference values: gon and degrees converted by hand with pi/200 and pi/180.
const ReadCase kReadCases[] = {
    // Radians and gon.
    {true, 0, " 1.5\n", true, 1.5, "", '\n'},
    {true, 1, "  100.5  \n", true, 100.5 * kGon, "", ' '},
    {true, 1, "   \n", false, 0.0, "No angle value to read", '\n'},
    {true, 1, "abc def\n", false, 0.0, "Invalid angle value", ' '},
    {true, 0, "abc\n", false, 0.0, "Invalid angle value", '\n'},
    {true, 1, "", false, 0.0, "Invalid angle value", kEnd},
    // Gon subunits: milligon when read; a bad text drops the rest of the line, not its end.
    {true, 2, "1000\n", true, 1.0 * kGon, "", '\n'},
    {true, 2, "abc def\nnext\n", false, 0.0, "Invalid angle value", '\n'},
    // Degrees, minutes, seconds and their sign rules.
    {true, 3, "12 30 15.5\n", true, (12.0 + 30.0 / 60.0 + 15.5 / 3600.0) * kDegree, "", '\n'},
    {true, 3, "-12 30 0\n", true, -12.5 * kDegree, "", '\n'},
    {true, 3, "0 -30 0\n", true, -0.5 * kDegree, "", '\n'},
    {true, 3, "0 0 -5\n", true, -5.0 / 3600.0 * kDegree, "", '\n'},
    {true, 3, "10 -30 0\n", false, 0.0, "Invalid angle value", '\n'},
    {true, 3, "-10 0 -1\n", false, 0.0, "Invalid angle value", '\n'},
    {true, 3, "\n", false, 0.0, "No angle value to read", '\n'},
    {true, 3, "12\n", false, 0.0, "No minute value to read", '\n'},
    {true, 3, "12 30 \n", false, 0.0, "No second value to read", '\n'},
    {true, 3, "x 30 0\n", false, 0.0, "Invalid degree value", ' '},
    {true, 3, "12 y 0\n", false, 0.0, "Invalid minute value", ' '},
    {true, 3, "12 30 z\n", false, 0.0, "Invalid second value", '\n'},
    // Metres check the line end and report; kilometres and millimetres read a number wherever
    // it is, line ends passed, and report nothing.
    {false, 1, " 12.345\n", true, 12.345, "", '\n'},
    {false, 1, " \n", false, 0.0, "No length value to read", '\n'},
    {false, 1, "abc\n", false, 0.0, "Invalid length value", '\n'},
    {false, 0, "1.5\n", true, 1500.0, "", '\n'},
    {false, 0, "abc x\n", false, 0.0, "", ' '},
    {false, 2, "1500 \n", true, 1.5, "", ' '},
    {false, 2, " \n2500 x\n", true, 2.5, "", ' '},
    {false, 2, "1.5e3mm\n", true, 1.5, "", 'm'},
};

TEST(ValueFilters, ReadingInBothLineEndStyles) {
    for (LineEnd style : {LineEnd::kLf, LineEnd::kCrLf}) {
        for (const ReadCase& c : kReadCases) {
            SCOPED_TRACE(::testing::Message()
                         << style << " format " << c.format << " text [" << c.text << "]");
            TTextReader reader(WithLineEnds(c.text, style), 0, c.angle ? c.format : 1,
                               c.angle ? 1 : c.format);
            double value = 0.0;
            bool defined = false;
            if (c.angle) {
                TAngle angle(2.0); // defined beforehand: a failure must undefine it
                reader->ReadAngle(angle);
                value = angle.GetRadians();
                defined = angle.IsDefined() != 0;
            } else {
                TLength length(2.0);
                reader->ReadLength(length);
                value = length.GetValue();
                defined = length.IsDefined() != 0;
            }
            EXPECT_EQ(defined, c.defined);
            if (c.defined) {
                EXPECT_NEAR(value, c.value, 1e-13);
            }
            EXPECT_EQ(reader->GetMessage(), c.message);
            EXPECT_FALSE(reader->Failed()) << "the stream stays readable";
            EXPECT_EQ(reader->Peek(), c.next);
        }
    }
}

TEST(ValueFilters, NewerMessageReplacesOlder) {
    TTextReader reader("abc\n \n");
    TLength length;
    reader->SetMessage("older");
    reader->ReadLength(length);
    EXPECT_EQ(reader->GetMessage(), "Invalid length value");
    reader->Get();
    reader->ReadLength(length);
    EXPECT_EQ(reader->GetMessage(), "No length value to read");
}

TEST(ValueFilters, GonTextSurvivesARoundTrip) {
    for (const char* text : {"399.9999", "0.0001", "200.0000", "123.4567"}) {
        TTextReader reader(text);
        TAngle angle;
        reader->ReadAngle(angle);
        TTextWriter writer;
        writer->SetValueWidth(0);
        writer->SetValueDecimals(4);
        writer->WriteAngle(angle);
        EXPECT_EQ(writer.Text(), text);
    }
}

struct WriteCase {
    bool angle;
    int format;
    double value; // radians or metres
    int width, decimals;
    const char* expected;
};

const WriteCase kWriteCases[] = {
    // Gon in [0, 400): a negative angle is shifted by a full turn.
    {true, 1, -kPi / 2.0, 10, 3, "   300.000"},
    {true, 1, -0.0001 * kGon, 0, 4, "399.9999"},
    // ... but never as 400: what would round to 400 at the decimals written is written as 0.
    {true, 1, -1e-12, 0, 4, "0.0000"},
    {true, 1, -0.00004 * kGon, 0, 4, "0.0000"},
    {true, 1, -0.00006 * kGon, 0, 4, "399.9999"},
    {true, 1, -0.4 * kGon, 4, 0, "   0"},
    {true, 1, -0.6 * kGon, 4, 0, " 399"},
    {true, 1, -1e-9 * kGon, 0, 8, "0.00000000"},
    {true, 1, kPi, 0, 2, "200.00"},
    {true, 1, -0.0, 0, 1, "0.0"},
    // Gon subunits: units of 0.0001 gon, not shifted, d - 4 decimals.
    {true, 2, 1.0 * kGon, 0, 4, "10000"},
    {true, 2, -1.0 * kGon, 8, 6, "-10000.00"},
    {true, 2, 0.5 * kGon, 6, 2, "  5000"},
    // Radians: the point layout's coordinate width (12) and decimals (4).
    {true, 0, 1.0, 3, 9, "      1.0000"},
    // Metres, millimetres (d - 3 decimals) and kilometres (w + 3, d + 3).
    {false, 1, 12.3456, 10, 3, "    12.346"},
    {false, 1, -0.5, 2, 0, "-0"},
    {false, 2, 0.0123456, 8, 5, "   12.35"},
    {false, 2, 0.0123456, 8, 3, "      12"},
    {false, 0, 1234.5, 8, 2, "    1.23450"},
    {false, 1, 1e20, 5, 1, "100000000000000000000.0"},
};

TEST(ValueFilters, WritingWidthsDecimalsAndUnits) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " value " << c.value);
        TTextWriter writer;
        writer->LeftAlign(); // the length writers align right themselves
        writer->SetValueWidth(c.width);
        writer->SetValueDecimals(c.decimals);
        if (c.angle) {
            writer->RightAlign(); // angle writers keep the stream's alignment
            writer->SetAngleFormat(c.format);
            writer->WriteAngle(TAngle(c.value));
        } else {
            writer->SetLengthFormat(c.format);
            writer->WriteLength(TLength(c.value));
        }
        EXPECT_EQ(writer.Text(), c.expected);
    }
}

TEST(ValueFilters, WritersIgnoreTheDefinedFlag) {
    TTextWriter writer;
    TLength undefined(3.5);
    undefined.SetDefined(0);
    writer->SetValueWidth(0);
    writer->SetValueDecimals(1);
    writer->WriteLength(undefined);
    EXPECT_EQ(writer.Text(), "3.5");
}

// Degrees in 3 columns, the separator, minutes in 3 columns, the separator, seconds in d + 3
// columns with d decimals (none for d <= 1).
TEST(ValueFilters, DegreesMinutesSecondsWriting) {
    struct Case {
        int degrees, minutes;
        double seconds;
        int decimals;
        const char* separator;
        const char* expected;
    };
    const Case cases[] = {
        {12, 30, 15.5, 2, "   ", " 12    30   15.50"},
        {12, 30, 15.25, 1, "   ", " 12    30     15"},
        {-12, 30, 15.25, 2, " ", "-12  30 15.25"},
        {0, -30, 30.0, 0, "/", "  0/-30/ 30"},
        {0, 0, -5.0, 2, "", "  0  0-5.00"},
        // Whole minutes and degrees, and seconds that round to 60 at the decimals written,
        // carry into the minutes and degrees instead of reading (m - 1)' 60".
        {15, 0, 0.0, 4, " ", " 15   0  0.0000"},
        {12, 34, 0.0, 4, " ", " 12  34  0.0000"},
        {-12, 34, 0.0, 4, " ", "-12  34  0.0000"},
        {0, -34, 0.0, 4, " ", "  0 -34  0.0000"},
        {12, 33, 59.99996, 4, " ", " 12  34  0.0000"},
        {12, 33, 59.99994, 4, " ", " 12  33 59.9999"},
        {12, 59, 59.6, 1, " ", " 13   0    0"},
        {12, 59, 59.4, 1, " ", " 12  59   59"},
        {-179, 59, 59.99999, 2, " ", "-180   0  0.00"},
        {0, -59, 59.999999, 3, " ", " -1   0  0.000"},
        {0, 0, -59.9999, 2, " ", "  0  -1  0.00"},
        {0, 0, -59.9999, 6, " ", "  0   0 -59.999900"},
    };
    for (const Case& c : cases) {
        TAngle angle;
        ASSERT_TRUE(angle.SetDegMinSec(c.degrees, c.minutes, c.seconds));
        TTextWriter writer;
        writer->SetSeparator(c.separator);
        writer->SetAngleFormat(3);
        writer->SetValueDecimals(c.decimals);
        writer->WriteAngle(angle);
        EXPECT_EQ(writer.Text(), c.expected) << c.degrees << " " << c.minutes << " " << c.seconds;
    }
}

} // namespace
} // namespace kelvo
