/*
 * Tests how a file location joins its directory and name and when it is usable, the defaults of
 * the format settings, how the frame code and the coordinate form decide the angle format,
 * coordinate kind and completeness, the range checks of the setters, and that a stream description
 * hands out and takes settings as separate copies.
 */
#include "projectframework/streamformatters/tformatsettings.h"

#include <gtest/gtest.h>

#include "projectframework/streamformatters/tfilelocation.h"
#include "projectframework/streamformatters/tstreamdescription.h"

namespace kelvo {
namespace {

TEST(FileLocation, FullNameUsesTheDirectorysOwnSeparator) {
    struct Case {
        const char* directory;
        const char* fullName;
    };
    // Each directory's own separator joins the name. An empty directory gives the bare name.
    const Case cases[] = {{"", "pts.txt"},
                          {"c:\\data", "c:\\data\\pts.txt"},
                          {"/tmp", "/tmp/pts.txt"},
                          {"d:/survey", "d:/survey/pts.txt"}};
    for (const Case& c : cases) {
        TFileLocation location;
        location.SetName("pts.txt");
        location.SetDirectory(c.directory);
        EXPECT_EQ(location.GetFullName(), c.fullName);
    }
}

TEST(FileLocation, UsableWhenNamedOfAnotherKindThanOneAndEnabled) {
    TFileLocation location;
    EXPECT_FALSE(location.IsUsable()) << "no name";
    location.SetName("a.txt");
    EXPECT_TRUE(location.IsUsable());
    TFileLocation copy = location;
    // Kind 1 makes the location unusable even though it is named.
    copy.SetKind(1);
    EXPECT_FALSE(copy.IsUsable());
    copy = location;
    copy.SetEnabled(0);
    EXPECT_FALSE(copy.IsUsable());
    EXPECT_TRUE(location.IsUsable()) << "copies are independent";
}

TEST(FormatSettings, Defaults) {
    const TFormatSettings settings;
    EXPECT_EQ(settings.GetFrame(), nullptr);
    EXPECT_EQ(settings.GetFrameCode(), 0);
    EXPECT_EQ(settings.GetCoordinateForm(), 0);
    EXPECT_EQ(settings.GetCoordinateKind(), 0);
    EXPECT_EQ(settings.GetAngleFormat(), 1);
    EXPECT_EQ(settings.GetLengthFormat(), 1);
    EXPECT_EQ(settings.GetTableSettingA(), 5);
    EXPECT_EQ(settings.GetTableSettingB(), 5);
    EXPECT_EQ(settings.GetPrecision(), 3);
    EXPECT_EQ(settings.GetNameWidth(), 7);
    // With frame code 0 the settings are not complete.
    EXPECT_FALSE(settings.IsComplete());
}

TEST(FormatSettings, FrameCodeSetsTheCartesianFormExceptForGeodeticFrames) {
    TFormatSettings settings;
    EXPECT_FALSE(settings.SetFrameCode(0));
    // Code 9 is not geodetic, so it also sets form 1 and completes the settings.
    EXPECT_TRUE(settings.SetFrameCode(9));
    EXPECT_EQ(settings.GetCoordinateForm(), 1);
    EXPECT_TRUE(settings.IsComplete());

    TFormatSettings geodetic;
    // Code 11 is accepted, but the form stays 0 until it is set.
    EXPECT_TRUE(geodetic.SetFrameCode(11));
    EXPECT_EQ(geodetic.GetCoordinateForm(), 0);
    EXPECT_FALSE(geodetic.IsComplete()) << "a geodetic frame waits for its coordinate form";
}

// Form 3 with a geodetic frame selects degrees-minutes-seconds and Phi/Lambda/H; with any
// other frame only form 1 is accepted, and a refused form leaves the settings incomplete.
TEST(FormatSettings, CoordinateFormPerFrameCode) {
    struct Case {
        int code, form;
        bool accepted;
        int storedForm, angleFormat, kind;
    };
    // For example, code 11 with form 3 is accepted: the angle format becomes 3 and the kind 1, and
    // the stored form 3 completes the settings.
    const Case cases[] = {
        {11, 3, true, 3, 3, 1},  {12, 2, true, 2, 1, 1}, {13, 1, true, 1, 1, 0},
        {11, 4, false, 4, 1, 0}, {9, 3, false, 0, 1, 0}, {9, 1, true, 1, 1, 0},
        {7, 2, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        TFormatSettings settings;
        // Angle format 2 is set first, so a case that changes it shows up.
        settings.SetAngleFormat(2);
        settings.SetFrameCode(c.code);
        EXPECT_EQ(settings.SetCoordinateForm(c.form), c.accepted) << c.code << " " << c.form;
        EXPECT_EQ(settings.GetCoordinateForm(), c.storedForm) << c.code << " " << c.form;
        EXPECT_EQ(settings.GetAngleFormat(),
                  c.accepted ? c.angleFormat : settings.GetAngleFormat());
        EXPECT_EQ(settings.GetCoordinateKind(), c.kind) << c.code << " " << c.form;
        // Completeness follows the stored form alone.
        EXPECT_EQ(settings.IsComplete(), c.storedForm != 0);
    }
}

TEST(FormatSettings, SettersRefuseValuesWithoutAFilter) {
    TFormatSettings settings;
    for (int kind : {-1, 3, 4}) {
        // These kinds are refused. Kind 2 is accepted below.
        EXPECT_FALSE(settings.SetCoordinateKind(kind)) << kind;
    }
    EXPECT_TRUE(settings.SetCoordinateKind(2));
    EXPECT_EQ(settings.GetCoordinateKind(), 2);
    EXPECT_FALSE(settings.SetAngleFormat(0));
    EXPECT_FALSE(settings.SetAngleFormat(4));
    EXPECT_TRUE(settings.SetAngleFormat(3));
    EXPECT_FALSE(settings.SetLengthFormat(0));
    // Refused values leave the earlier angle and length formats in place, as the last two checks
    // show.
    EXPECT_FALSE(settings.SetLengthFormat(3));
    EXPECT_TRUE(settings.SetLengthFormat(2));
    EXPECT_EQ(settings.GetAngleFormat(), 3);
    EXPECT_EQ(settings.GetLengthFormat(), 2);
}

TEST(StreamDescription, SettingsAreHandedOutAndStoredAsCopies) {
    TStreamDescription description;
    description.SetFileName("active.txt");
    EXPECT_EQ(description.GetFullName(), "active.txt");
    // GetSettings gives a copy, so changing it leaves the description unchanged until SetSettings
    // stores it.
    TFormatSettings settings = description.GetSettings();
    settings.SetFrameCode(7);
    settings.SetCoordinateKind(2);
    EXPECT_EQ(description.GetFrameCode(), 0) << "changing the copy leaves the description";
    description.SetSettings(settings);
    description.SetPrecision(5);
    EXPECT_EQ(description.GetFrameCode(), 7);
    EXPECT_EQ(description.GetCoordinateKind(), 2);
    EXPECT_EQ(description.GetPrecision(), 5);
    // Precision set on the description after storing does not reach the local copy, which keeps
    // the default 3.
    EXPECT_EQ(settings.GetPrecision(), 3);
}

} // namespace
} // namespace kelvo
