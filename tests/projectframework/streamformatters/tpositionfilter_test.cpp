/*
 * Tests the position filters, one shared instance per coordinate kind: 0 for x/y/z, 1 for
 * Phi/Lambda/H and 2 for x/y/h. The tests check how three coordinates are read with their exact
 * failure messages, how ReadVector binds a vector to the filter's kind, and how defined and
 * undefined positions are written. Angles are held in radians. They are read and written in gon
 * (angle format 1) or degrees-minutes-seconds (format 3), with more decimals for the angles than
 * for the height.
 */
#include "projectframework/streamformatters/tapositionfilter.h"

#include <gtest/gtest.h>

#include <string>

#include "formatters.h"
#include "kindframe.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialposition.h"

namespace kelvo {
namespace {

using testing::LineEnd;
using testing::TKindFrame;
using testing::TTextReader;
using testing::TTextWriter;
using testing::WithLineEnds;

constexpr double kPi = 3.14159265358979323846;
// 200 gon equals pi radians, so multiplying a gon value by this gives radians.
constexpr double kGon = kPi / 200.0;
constexpr double kDegree = kPi / 180.0;

TEST(PositionFilters, EachKindHasOneSharedFilter) {
    EXPECT_EQ(TAPositionFilter::ForKind(0), &TXYZPositionFilter::Instance());
    EXPECT_EQ(TAPositionFilter::ForKind(1), &TPhiLambdaHPositionFilter::Instance());
    EXPECT_EQ(TAPositionFilter::ForKind(2), &TXYHPositionFilter::Instance());
    EXPECT_EQ(TAPositionFilter::ForKind(3), nullptr);
}

// One ReadPosition case: the kind selects the filter, angleFormat the angle filter, c0 to c2 are
// the expected components, and next is what Peek returns afterwards.
struct ReadCase {
    int kind;
    int angleFormat;
    const char* text;
    bool defined;
    double c0, c1, c2; // metres and radians, in text order
    const char* message;
    int next;
};

// The number of coordinates read before the line end chooses "No", "only one" or "only two". An
// unreadable word reports the component by name: x/y/z for kind 0, x/y/h for kind 2 and
// Phi/Lambda/H for kind 1. As a worked example, "45 30 0" in DMS is 45.5 degrees, and "7 15 30" is
// 7 + 15/60 + 30/3600 degrees.
const ReadCase kReadCases[] = {
    {0, 1, " 1.0 -2.5 3e2\n", true, 1.0, -2.5, 300.0, "", '\n'},
    {0, 1, "1 2 3   \n", true, 1.0, 2.0, 3.0, "", ' '}, // blanks after c3 stay
    {0, 1, "   \n", false, 0, 0, 0, "No coordinates to read", '\n'},
    {0, 1, "10.0\n", false, 0, 0, 0, "There's only one coordinate to read", '\n'},
    {0, 1, "10.0 20.0 \n", false, 0, 0, 0, "There's only two coordinates to read", '\n'},
    // The component filter's own message is replaced by the component's.
    {0, 1, "10.0 abc 30.0\n", false, 0, 0, 0, "The <y> coordinate is not valid", '3'},
    {0, 1, "1 2 abc\n", false, 0, 0, 0, "The <z> coordinate is not valid", '\n'},
    {0, 1, "x 2 3\n", false, 0, 0, 0, "The <x> coordinate is not valid", '2'},
    // The bad word is skipped up to the line end; "only one" is set, then replaced.
    {2, 1, "abc\n", false, 0, 0, 0, "The <x> coordinate is not valid", '\n'},
    {2, 1, "1 2 3\n", true, 1.0, 2.0, 3.0, "", '\n'},
    {2, 1, "1 2 h\n", false, 0, 0, 0, "The <h> coordinate is not valid", '\n'},
    {1, 1, "50 10 100.5\n", true, 50 * kGon, 10 * kGon, 100.5, "", '\n'},
    {1, 1, "50 x 100\n", false, 0, 0, 0, "The <Lambda> coordinate is not valid", '1'},
    {1, 1, "50 10 H\n", false, 0, 0, 0, "The <H> coordinate is not valid", '\n'},
    {1, 3, "45 30 0 7 15 30 250.5\n", true, 45.5 * kDegree, (7 + 15 / 60.0 + 30 / 3600.0) * kDegree,
     250.5, "", '\n'},
    // The angle filter reports the missing seconds; the reader's messages replace it.
    {1, 3, "45 30\n", false, 0, 0, 0, "The <Phi> coordinate is not valid", '\n'},
};

// Each case builds a reader with the case's kind and angle format. A defined result carries the
// kind as its coordinate system id and matches to within 1e-13.
TEST(PositionFilters, ReadingMessagesInBothLineEndStyles) {
    TKindFrame frame;
    for (LineEnd style : {LineEnd::kLf, LineEnd::kCrLf}) {
        for (const ReadCase& c : kReadCases) {
            SCOPED_TRACE(::testing::Message()
                         << style << " kind " << c.kind << " [" << c.text << "]");
            TTextReader reader(WithLineEnds(c.text, style), c.kind, c.angleFormat);
            TSpatialPosition position(&frame);
            reader->ReadPosition(position);
            const TPositionVector& vector = position.GetVector();
            EXPECT_EQ(position.GetStatusKind(), c.defined ? 2 : 0);
            if (c.defined) {
                EXPECT_EQ(vector.GetCoordSysId(), c.kind);
                EXPECT_NEAR(vector.GetComponent(0), c.c0, 1e-13);
                EXPECT_NEAR(vector.GetComponent(1), c.c1, 1e-13);
                EXPECT_NEAR(vector.GetComponent(2), c.c2, 1e-13);
            }
            EXPECT_EQ(reader->GetMessage(), c.message);
            EXPECT_EQ(reader->Peek(), c.next);
        }
    }
}

// The x/y/h filter sets the id of a kind-0 vector to 2 and marks it defined. Get consumes the
// newline. Then "4 5" leaves a vector that was previously defined undefined, with the "only two"
// message.
TEST(PositionFilters, ReadVectorBindsTheVectorToTheFiltersKind) {
    TTextReader reader("1 2 3\n4 5\n");
    TPositionVector vector(0);
    TXYHPositionFilter::Instance().ReadVector(*reader, vector);
    EXPECT_EQ(vector.GetCoordSysId(), 2);
    EXPECT_EQ(vector.IsDefined(), 1);
    EXPECT_EQ(vector.GetH().GetValue(), 3.0);
    reader->Get();
    TPositionVector other(0);
    other.SetDefined(1);
    TXYZPositionFilter::Instance().ReadVector(*reader, other);
    EXPECT_TRUE(other.IsUndefined());
    EXPECT_EQ(reader->GetMessage(), "There's only two coordinates to read");
}

// Width 10 and 3 decimals with the default three-blank separator: "-2.250" is padded with 4
// blanks, so 7 blanks in all follow "1.500".
TEST(PositionFilters, WritingDefinedAndUndefinedPositions) {
    TKindFrame frame;
    {
        TTextWriter writer;
        writer->SetValueWidth(10);
        writer->SetValueDecimals(3);
        writer->WritePosition(TSpatialPosition(&frame, 1.5, -2.25, 3.0, 0));
        EXPECT_EQ(writer.Text(), "     1.500       -2.250        3.000");
    }
    {
        // An undefined x/y/h position: 3 w + 1 blanks, w the coordinate width 12.
        TTextWriter writer;
        writer->SetCoordinateKind(2);
        writer->WritePosition(TSpatialPosition(&frame));
        writer->WriteString("|");
        EXPECT_EQ(writer.Text(), std::string(37, ' ') + "|");
    }
    {
        // A position the frame cannot give in the filter's kind counts as undefined.
        TTextWriter writer;
        writer->SetCoordinateKind(1);
        writer->WritePosition(TSpatialPosition(&frame, 1.0, 2.0, 3.0, 0));
        EXPECT_EQ(writer.Text(), std::string(37, ' '));
    }
    {
        // WriteVector of the x/y/z filter takes the value width for the blanks.
        TTextWriter writer;
        writer->SetValueWidth(5);
        writer->WriteFilteredVector(TPositionVector(0));
        writer->WriteString("|");
        // 3 × 5 + 1 = 16 blanks.
        EXPECT_EQ(writer.Text(), std::string(16, ' ') + "|");
    }
}

// Phi is 45 degrees 30 minutes 15.25 seconds, and Lambda is 7 degrees 15 minutes 30 seconds, both
// in radians.
TEST(PositionFilters, LatitudeAndLongitudeGetMoreDecimalsThanTheHeight) {
    TKindFrame frame;
    const double phi = (45 + 30 / 60.0 + 15.25 / 3600.0) * kDegree;
    const double lambda = (7 + 15 / 60.0 + 30 / 3600.0) * kDegree;
    {
        // Degrees-minutes-seconds: the seconds with 6 decimals whatever the formatter's
        // decimals, then H with the formatter's 2.
        TTextWriter writer;
        writer->SetSeparator(" ");
        writer->SetAngleFormat(3);
        writer->SetCoordinateKind(1);
        writer->SetValueWidth(8);
        writer->SetValueDecimals(2);
        writer->WritePosition(TSpatialPosition(&frame, phi, lambda, 250.5, 1));
        // The decimals changed for the angles are set back to 2 once the position is written.
        EXPECT_EQ(writer->GetValueDecimals(), 2);
        EXPECT_EQ(writer.Text(), " 45  30 15.250000   7  15 30.000000   250.50");
    }
    {
        // Gon: the value decimals + 5 for the angles.
        TTextWriter writer;
        writer->SetSeparator(" ");
        writer->SetCoordinateKind(1);
        writer->SetValueWidth(0);
        writer->SetValueDecimals(3);
        writer->WritePosition(TSpatialPosition(&frame, 50 * kGon, 399.5 * kGon, 1.25, 1));
        // With 3 value decimals, the angles get 3 + 5 = 8 decimals while H keeps 3. Width 0 adds
        // no padding.
        EXPECT_EQ(writer.Text(), "50.00000000 399.50000000 1.250");
    }
    {
        // The replacement applies only while the formatter's coordinate kind is 1.
        TTextWriter writer;
        writer->SetSeparator(" ");
        writer->SetValueWidth(0);
        writer->SetValueDecimals(3);
        TPhiLambdaHPositionFilter::Instance().WritePosition(
            *writer, TSpatialPosition(&frame, 50 * kGon, 10 * kGon, 1.25, 1));
        // The formatter's kind is still the default here, so the angles keep the formatter's 3
        // decimals.
        EXPECT_EQ(writer.Text(), "50.000 10.000 1.250");
    }
}

} // namespace
} // namespace kelvo
