/*
 * Checks the scalar value types: the unit constants, the integer defined flag, arithmetic, exact
 * comparison, angle normalisation, gon and sexagesimal reading, decimal rounding, and the string
 * thrown by Asin. Each test sets values through constructors or setters and reads them back
 * through getters. Most tests watch the defined flag. A default-constructed value has flag 0 and
 * value 0. A value constructor or setter makes the flag 1, but a non-zero flag already set is
 * kept. Angles are stored in radians, so the gon and degree cases are traced through that stored
 * value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numeric/decimalrounding.h"
#include "numeric/tangle.h"
#include "numeric/tdouble.h"
#include "numeric/tlength.h"
#include "numeric/tscalar.h"
#include "numeric/units.h"

namespace kelvo {
namespace {

// A literal kept separate from units::kPi, so the expected values below do not depend on the
// constant under test.
constexpr double kPi = 3.14159265358979323846;

// EXPECT_EQ rather than NEAR: each constant must equal the same expression evaluated at run time,
// bit for bit.
TEST(UnitConstants, EqualTheRuntimeExpressionsToTheLastBit) {
    const double pi = std::acos(-1.0);
    EXPECT_EQ(units::kPi, pi);
    EXPECT_EQ(units::kGonPerRadian, 200.0 / pi);
    EXPECT_EQ(units::kRadiansPerGon, pi / 200.0);
    EXPECT_EQ(units::kDegreesPerRadian, 180.0 / pi);
    EXPECT_EQ(units::kRadiansPerDegree, pi / 180.0);
    EXPECT_EQ(TAngle::RadiansPerGon(), pi / 200.0);
}

TEST(DefinedFlag, ConstructionCopyAndAssignment) {
    EXPECT_EQ(TScalar().IsDefined(), 0);
    EXPECT_TRUE(TScalar().IsUndefined());
    EXPECT_EQ(TScalar().GetValue(), 0.0);
    EXPECT_EQ(TDouble(2.5).IsDefined(), 1);
    EXPECT_EQ(TAngle(0.5).IsDefined(), 1);

    TLength length;
    length.SetValue(3.0);
    EXPECT_EQ(length.IsDefined(), 1) << "a setter marks the value defined";

    TLength flagged(4.0);
    // 7 is a non-zero flag other than 1. It shows that copy and assignment carry the integer
    // itself, not a boolean.
    flagged.SetDefined(7);
    TLength copy = flagged;
    EXPECT_EQ(copy.IsDefined(), 7) << "copies carry the source's flag";
    TLength assigned;
    assigned = flagged;
    EXPECT_EQ(assigned.IsDefined(), 7);
    EXPECT_EQ(assigned.GetValue(), 4.0);
    flagged.SetValue(5.0);
    // SetValue leaves the existing non-zero 7 alone instead of resetting it to 1.
    EXPECT_EQ(flagged.IsDefined(), 7) << "MarkDefined keeps a non-zero flag";
}

TEST(DefinedFlag, CommonDefinitionNeedsEqualNonZeroFlags) {
    struct Case {
        int left, right, expected;
    };
    // The result is the shared flag only when both flags are equal and non-zero, so {3, 3} gives
    // 3. Unequal non-zero flags such as {1, 2} still give 0.
    const Case cases[] = {{1, 1, 1}, {3, 3, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 2, 0}};
    for (const Case& c : cases) {
        TScalar left(1.0), right(2.0);
        left.SetDefined(c.left);
        right.SetDefined(c.right);
        EXPECT_EQ(left.CommonDefinition(right), c.expected) << c.left << " " << c.right;
    }
}

// An undefined operand does not pass the other operand's value through. For example, 2.0 +
// undefined reads 0.0, not 2.0.
TEST(Arithmetic, UndefinedOperandGivesUndefinedZero) {
    const TLength sum = TLength(2.0) + TLength();
    EXPECT_TRUE(sum.IsUndefined());
    EXPECT_EQ(sum.GetValue(), 0.0);
    const TLength difference = TLength() - TLength(2.0);
    EXPECT_TRUE(difference.IsUndefined());
    const TAngle twice = 2.0 * TAngle();
    EXPECT_TRUE(twice.IsUndefined());
    EXPECT_EQ(twice.GetRadians(), 0.0);
    const TScalar scalarSum = TScalar(1.0) + TScalar();
    EXPECT_TRUE(scalarSum.IsUndefined());

    EXPECT_EQ((TLength(2.0) + TLength(0.5)).GetValue(), 2.5);
    EXPECT_EQ((TLength(2.0) - TLength(0.5)).GetValue(), 1.5);
    EXPECT_EQ((TLength(2.0) * 3.0).GetValue(), 6.0);
    EXPECT_EQ((3.0 * TLength(2.0)).GetValue(), 6.0);
    TScalar accumulated(1.0);
    accumulated += TScalar(2.0);
    EXPECT_EQ(accumulated.GetValue(), 3.0);
    EXPECT_EQ(accumulated.IsDefined(), 1);
}

// Equals and LessThan compare the raw doubles with no tolerance. b is flagged undefined yet equals
// a, and 1.0 + 1e-15 is a distinct double that compares greater.
TEST(Comparison, ExactAndIgnoresTheFlag) {
    TLength a(1.0), b(1.0);
    b.SetDefined(0);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(TLength(1.0 + 1e-15)));
    EXPECT_TRUE(a.LessThan(TLength(1.0 + 1e-15)));
    EXPECT_FALSE(a.LessThan(b));
    EXPECT_TRUE(TAngle(0.1).Equals(TAngle(0.1)));
    // An undefined TDouble compares by its stored 0, so -1 is less than it.
    EXPECT_TRUE(TDouble(-1.0).LessThan(TDouble()));
}

// Normalisation keeps [-pi, pi] with a 1e-11 rad slack. Expected values derived by hand;
// tolerance 1e-12 rad (a few ulp of the 2 pi subtractions).
TEST(AngleNormalisation, TableOfSetters) {
    struct Case {
        const char* what;
        double radians; // stored value after SetRadians, or NAN to use gon
        double gon;
        double expectedRadians;
    };
    // A NaN radians field selects the SetGon path. Worked cases: 900 gon is 100 gon after two
    // turns, which is pi/2. 3 pi minus 2 pi stays at pi, the upper edge. -3.5 pi plus 4 pi gives
    // 0.5 pi.
    const Case cases[] = {
        {"400 gon wraps one turn", NAN, 400.0, 0.0},
        {"200 gon stays at pi", NAN, 200.0, kPi},
        {"-100 gon", NAN, -100.0, -kPi / 2.0},
        {"-200 gon stays at -pi", NAN, -200.0, -kPi},
        {"900 gon wraps two turns", NAN, 900.0, kPi / 2.0},
        {"pi + 5e-12 is inside the slack", kPi + 5e-12, 0.0, kPi + 5e-12},
        {"3 pi wraps once", 3.0 * kPi, 0.0, kPi},
        {"-3.5 pi wraps twice", -3.5 * kPi, 0.0, 0.5 * kPi},
        {"1e9 rad", 1e9, 0.0, std::remainder(1e9, 2.0 * kPi)},
    };
    for (const Case& c : cases) {
        TAngle angle;
        if (std::isnan(c.radians)) {
            EXPECT_TRUE(angle.SetGon(c.gon));
        } else {
            EXPECT_TRUE(angle.SetRadians(c.radians));
        }
        // The flag must be exactly 1 after every setter, whichever path was taken.
        EXPECT_NEAR(angle.GetRadians(), c.expectedRadians, 1e-12) << c.what;
        EXPECT_EQ(angle.IsDefined(), 1) << c.what;
    }
    // This repeats the slack case with EXPECT_EQ. A value within 1e-11 of pi must come back bit
    // for bit, not merely near.
    TAngle slack;
    slack.SetRadians(kPi + 5e-12);
    EXPECT_EQ(slack.GetRadians(), kPi + 5e-12) << "inside the slack the value is not touched";
}

// Infinity stays infinite through both setters, and NaN carries through to gon. The integer degree
// reading of NaN is 0.
TEST(AngleNormalisation, NonFiniteValuesDoNotHang) {
    TAngle angle;
    angle.SetRadians(INFINITY);
    EXPECT_TRUE(std::isinf(angle.GetRadians()));
    angle.SetGon(-INFINITY);
    EXPECT_TRUE(std::isinf(angle.GetGon()));
    angle.SetRadians(NAN);
    EXPECT_TRUE(std::isnan(angle.GetGon()));
    EXPECT_EQ(angle.GetDegrees(), 0);
}

// GetGon reads in [0, 400). Tolerance 1e-12 gon.
TEST(AngleReading, GonInZeroToFourHundred) {
    // The gon reading adds a turn to negative angles: -pi/2 is -100 gon, read as 300. -pi reads as
    // 200, the same as pi.
    const struct {
        double radians, gon;
    } cases[] = {{-kPi / 2.0, 300.0}, {kPi, 200.0}, {0.0, 0.0}, {-kPi, 200.0}, {kPi / 4.0, 50.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(TAngle(c.radians).GetGon(), c.gon, 1e-12) << c.radians;
    }
    TAngle fromGon;
    fromGon.SetGon(200.0);
    EXPECT_NEAR(fromGon.GetGon(), 200.0, 1e-12);
}

// Sexagesimal reading: the sign is carried by the first non-zero part. Tolerance on the
// seconds 1e-8" (the conversion through radians costs a few ulp of a degree).
TEST(AngleReading, DegreesMinutesSecondsSignRules) {
    struct Case {
        int d, m;
        double s;
        int expectedDegrees, expectedMinutes;
        double expectedSeconds;
    };
    // The sign sits in the first non-zero part. {0, -30, 0} keeps the degrees at 0 and the minutes
    // negative. {-45, 15, 36} makes only the degrees negative.
    const Case cases[] = {
        {10, 30, 0.0, 10, 30, 0.0},   {-10, 30, 0.0, -10, 30, 0.0},
        {0, -30, 0.0, 0, -30, 0.0},   {0, 0, -5.0, 0, 0, -5.0},
        {45, 15, 36.0, 45, 15, 36.0}, {-45, 15, 36.0, -45, 15, 36.0},
        {0, -15, 36.0, 0, -15, 36.0}, {179, 59, 59.5, 179, 59, 59.5},
    };
    for (const Case& c : cases) {
        TAngle angle;
        ASSERT_TRUE(angle.SetDegMinSec(c.d, c.m, c.s)) << c.d << " " << c.m << " " << c.s;
        EXPECT_EQ(angle.IsDefined(), 1);
        EXPECT_EQ(angle.GetDegrees(), c.expectedDegrees) << c.d << " " << c.m << " " << c.s;
        EXPECT_EQ(angle.GetMinutes(), c.expectedMinutes) << c.d << " " << c.m << " " << c.s;
        EXPECT_NEAR(angle.GetSeconds(), c.expectedSeconds, 1e-8) << c.d << " " << c.m;
    }
    TAngle half;
    half.SetDegMinSec(0, -30, 0.0);
    // 0 degrees -30 minutes is -0.5 degree, which is -0.5 * pi / 180 rad.
    EXPECT_NEAR(half.GetRadians(), -0.5 * kPi / 180.0, 1e-16);
    TAngle fiveSeconds;
    fiveSeconds.SetDegMinSec(0, 0, -5.0);
    // -5 seconds is -5 / 3600 degree.
    EXPECT_NEAR(fiveSeconds.GetRadians(), -5.0 / 3600.0 * kPi / 180.0, 1e-18);
}

// Every whole minute from -180 to 180 deg, set from degrees and minutes and from radians
// computed here, reads back as that minute and 0" (not as the minute before and 60"). The
// seconds may differ from 0 by the rounding of the conversions: tolerance 1e-8".
TEST(AngleReading, WholeMinutesReadBackExactly) {
    // Covers 21601 whole minutes, both bounds included.
    for (int total = -180 * 60; total <= 180 * 60; ++total) {
        const int degrees = total / 60; // toward zero, as the reading gives them
        // Matches the sign rule. total = -90 gives -1 degree and 30 minutes. total = -30 gives 0
        // degrees and -30 minutes, because the sign moves to the minutes when degrees are 0.
        const int minutes = degrees != 0 ? std::abs(total % 60) : total % 60;
        TAngle fromParts;
        ASSERT_TRUE(fromParts.SetDegMinSec(degrees, minutes, 0.0));
        // Going through radians can leave the value a few ulp below the minute. The reading must
        // still give that minute and about 0 seconds, not the minute before and 60.
        const TAngle fromRadians(total / 60.0 * kPi / 180.0);
        for (const TAngle& angle : {fromParts, fromRadians}) {
            ASSERT_EQ(angle.GetDegrees(), degrees) << total << "'";
            ASSERT_EQ(angle.GetMinutes(), minutes) << total << "'";
            ASSERT_NEAR(angle.GetSeconds(), 0.0, 1e-8) << total << "'";
        }
    }
}

// GetDegMinSec carries seconds that round to 60 at the decimals asked for; below that the
// parts are those of GetDegrees, GetMinutes and GetSeconds. Tolerance on the seconds 1e-9".
TEST(AngleReading, SecondsThatRoundToSixtyAreCarried) {
    struct Case {
        int d, m;
        double s;
        int decimals;
        int expectedDegrees, expectedMinutes;
        double expectedSeconds;
    };
    // Worked cases: 59.99996 seconds at 4 decimals writes as 60.0000, so it becomes 12 degrees 34
    // minutes 0. 59.99994 does not carry. 179 59 59.99 at 1 decimal carries through the minutes to
    // 180 0 0. 0 -59 59.6 carries into the degrees, and the sign moves to -1 degree.
    const Case cases[] = {
        {12, 33, 59.99996, 4, 12, 34, 0.0},
        {12, 33, 59.99994, 4, 12, 33, 59.99994},
        {12, 59, 59.6, 0, 13, 0, 0.0},
        {12, 59, 59.4, 0, 12, 59, 59.4},
        {-12, 59, 59.6, 0, -13, 0, 0.0},
        {0, -59, 59.6, 0, -1, 0, 0.0},
        {0, 0, -59.6, 0, 0, -1, 0.0},
        {0, 0, -59.4, 0, 0, 0, -59.4},
        {179, 59, 59.99, 1, 180, 0, 0.0},
        {12, 33, 59.99996, 12, 12, 33, 59.99996},
        {12, 33, 59.999999999, 12, 12, 34, 0.0},
    };
    for (const Case& c : cases) {
        TAngle angle;
        ASSERT_TRUE(angle.SetDegMinSec(c.d, c.m, c.s));
        // The decimals argument is the precision the seconds will be written at. It decides
        // whether they round up to 60.
        const TDegMinSec parts = angle.GetDegMinSec(c.decimals);
        EXPECT_EQ(parts.fDegrees, c.expectedDegrees) << c.d << " " << c.m << " " << c.s;
        EXPECT_EQ(parts.fMinutes, c.expectedMinutes) << c.d << " " << c.m << " " << c.s;
        EXPECT_NEAR(parts.fSeconds, c.expectedSeconds, 1e-9) << c.d << " " << c.m << " " << c.s;
    }
}

// RoundToDecimals says what fixed notation writes: the exact binary value rounded, ties to
// even (printf and std::to_chars agree on these), not value * 10^d rounded in floating point.
TEST(DecimalRounding, RoundsTheExactBinaryValueLikeTheWriters) {
    // 0.125 and 0.375 are exact binary ties, so ties-to-even gives 0.12 and 0.38. 1e300 has no
    // fraction and comes back unchanged. Negative decimals return the value untouched, as 0.1
    // shows.
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.125, 2, 0.12},      {0.375, 2, 0.38},  {2.675, 2, 2.67}, // 2.675 is 2.67499999...
        {59.99996, 4, 60.0},   {-0.5, 0, -0.0},   {1.5, 0, 2.0},
        {399.99996, 4, 400.0}, {1e300, 3, 1e300}, {0.1, -1, 0.1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToDecimals(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
        // 400 bytes hold the fixed form of 1e300: 301 integer digits, a point and 3 decimals.
        char text[400];
        // printf takes no negative precision, so it is clamped to 0. For that case the comparison
        // below is skipped.
        std::snprintf(text, sizeof text, "%.*f", c.decimals < 0 ? 0 : c.decimals, c.value);
        if (c.decimals >= 0) {
            // The rounded double must equal what strtod reads back from printf's text for the same
            // precision.
            EXPECT_EQ(RoundToDecimals(c.value, c.decimals), std::strtod(text, nullptr)) << text;
        }
    }
    EXPECT_TRUE(std::isnan(RoundToDecimals(NAN, 2)));
}

// A refused call is one where a negative part follows a non-zero earlier part. Two negatives are
// refused too, as in {-10, -30} and {0, -1, -1}. Refusal returns false and leaves the angle as it
// was: undefined at 0, or 0.25.
TEST(AngleReading, InconsistentSignsAreRefusedAndChangeNothing) {
    const struct {
        int d, m;
        double s;
    } refused[] = {{10, -30, 0.0}, {-10, -30, 0.0}, {10, 0, -1.0}, {0, -1, -1.0}, {-1, 0, -1.0}};
    for (const auto& c : refused) {
        TAngle angle;
        EXPECT_FALSE(angle.SetDegMinSec(c.d, c.m, c.s)) << c.d << " " << c.m << " " << c.s;
        EXPECT_TRUE(angle.IsUndefined());
        EXPECT_EQ(angle.GetRadians(), 0.0);
        TAngle kept(0.25);
        EXPECT_FALSE(kept.SetDegMinSec(c.d, c.m, c.s));
        EXPECT_EQ(kept.GetRadians(), 0.25);
    }
}

TEST(AngleArithmetic, SumsAreFormedInGonAndNormalised) {
    // 300 gon + 300 gon = 600 gon, normalised to 200 gon = pi.
    const TAngle sum = TAngle(-kPi / 2.0) + TAngle(-kPi / 2.0);
    // Summed as 300 + 300 = 600 gon, the result lands on the upper edge, pi, not -pi.
    EXPECT_NEAR(sum.GetRadians(), kPi, 1e-12);
    // 100 gon - 300 gon = -200 gon = -pi.
    const TAngle difference = TAngle(kPi / 2.0) - TAngle(-kPi / 2.0);
    EXPECT_NEAR(difference.GetRadians(), -kPi, 1e-12);
    TAngle accumulated(0.1);
    accumulated += TAngle(0.2);
    // 0.1 + 0.2 is not exactly 0.3 in doubles, so the check allows 1e-15.
    EXPECT_NEAR(accumulated.GetRadians(), 0.3, 1e-15);
    // Products go through SetRadians and are normalised: 3 x 0.5 pi = 1.5 pi = -0.5 pi.
    EXPECT_NEAR((TAngle(kPi / 2.0) * 3.0).GetRadians(), -kPi / 2.0, 1e-12);
    EXPECT_NEAR((3.0 * TAngle(kPi / 2.0)).GetRadians(), -kPi / 2.0, 1e-12);
}

TEST(AngleFunctions, TrigonometryAndStaticConstructors) {
    // Pi, HalfPi and Asin(plus or minus 1) are compared exactly against acos(-1) and its half.
    EXPECT_EQ(TAngle::Pi().GetRadians(), std::acos(-1.0));
    EXPECT_EQ(TAngle::HalfPi().GetRadians(), std::acos(-1.0) / 2.0);
    EXPECT_EQ(TAngle::Asin(1.0).GetRadians(), std::acos(-1.0) / 2.0);
    EXPECT_EQ(TAngle::Asin(-1.0).GetRadians(), -std::acos(-1.0) / 2.0);
    EXPECT_NEAR(TAngle::Atan(1.0).GetRadians(), kPi / 4.0, 1e-16);
    // Atan2 takes y first: y = 1, x = -1 lies in the second quadrant, at 0.75 pi.
    EXPECT_NEAR(TAngle::Atan2(1.0, -1.0).GetRadians(), 0.75 * kPi, 1e-15) << "y comes first";
    const TAngle sixty(kPi / 3.0);
    EXPECT_NEAR(sixty.Cos(), 0.5, 1e-15);
    EXPECT_NEAR(sixty.Sin(), std::sqrt(3.0) / 2.0, 1e-15);
    EXPECT_NEAR(sixty.Tan(), std::sqrt(3.0), 1e-15);
}

TEST(AngleFunctions, AsinOutsideMinusOneToOneThrowsThePlainString) {
    // -1.0000000000000002 is one double step beyond -1, so even the smallest overshoot must throw.
    for (const double x : {1.5, -1.0000000000000002, 2.0}) {
        try {
            TAngle::Asin(x);
            // Reached only when Asin returns instead of throwing.
            ADD_FAILURE() << "no exception for " << x;
        } catch (const char* message) {
            EXPECT_EQ(std::string(message), "incorrect value");
        }
    }
}

} // namespace
} // namespace kelvo
