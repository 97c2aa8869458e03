#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/estimation/estimationfixture.h"
#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "estimation/tcomputation.h"
#include "input/tpointfile.h"
#include "numeric/tangle.h"
#include "numeric/tangletriple.h"
#include "numeric/tfreevector.h"
#include "numeric/tscalar.h"
#include "numeric/units.h"
#include "points/tspatialpoint.h"
#include "points/tspatialpointname.h"
#include "points/tspatialposition.h"
#include "registry/trefsystemfactory.h"
#include "results/tcoordinateswriter.h"
#include "results/tlistingwriter.h"
#include "results/tpunchwriter.h"
#include "results/tresultslisting.h"
#include "tproject.h"
#include "twarninglist.h"

namespace kelvo {
namespace {

using testing::Lines;
using testing::TPointRecord;
using testing::TStandInFrame;

// Mon Dec  4 11:31:05 2026, the date of every listing written here.
std::tm FixedTime() {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 4;
    time.tm_wday = 1;
    time.tm_hour = 11;
    time.tm_min = 31;
    time.tm_sec = 5;
    return time;
}

std::string ReadData(const std::string& name) {
    return TTempDirectory::Read(std::string(KELVO_SOURCE_DIR) + "/tests/app/results/data/" + name);
}

// A hand-made run whose transformation is set, not estimated: H(x) = x + (1000, 2000, 100)
// with omega = phi = kappa = 0 and m = 1. Common points (new X, old x, H(x) - X in mm):
//   A1 (1100, 2200, 150)      (100, 200, 50)          (0, 0, 0)
//   A2 (1200, 2100, 160)      (200.003, 100, 60)      (3, 0, 0)       DD 3
//   A3 (1050, 2050, 155)      (50, 49.996, 55)        (0, -4, 0)      DD 4
//   A4 (1300.5, 2300, 170)    (300, 300, 70)          (-500, 0, 0)    rejected
// M1 is active only (no partner); P1 and PASSIVE-POINT-17 are carried over. The passive A2
// carries tag number 7 and value 12.5, P1 tag number 12 and value 3.25; the others none (-1).
// EMQ over A1 to A3 = sqrt((0 + 9 + 16) / 3) = 2.88675 mm.
class TResultWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (TPointFile* file : {&fActive, &fPassive, &fTransform}) {
            file->SetPrecision(5);
        }
    }
    void TearDown() override { TRefSystemFactory::DestroyInstance(); }

    // Fills the files and the model; the active records first.
    void Build(const std::vector<TPointRecord>& active, const std::vector<TPointRecord>& passive,
               int rejected = 3) {
        Add(fActive, active);
        Add(fPassive, passive);
        for (const auto& [position, number, value] : fPassiveTags) {
            fPassive.GetPointList().Modify(position, [&](TSpatialPoint& point) {
                TSpatialPointName name = point.GetName();
                name.SetTagNumber(number);
                point.SetName(name);
                point.SetTagValue(value);
            });
        }
        int count = 0;
        fComputation.PairPoints(fActive.GetPointList(), fPassive.GetPointList(),
                                fTransform.GetPointList(), count);
        for (int i = 0; i < count; ++i) {
            fTransform.IncrementPointCount();
        }
        std::string errors;
        ASSERT_TRUE(fComputation.GetModel().Build(fComputation.GetPairList(), 0, nullptr, errors));
        TEstimationModel& model = fComputation.GetModel();
        model.GetTranslation().SetCurrent(TFreeVector(1000.0, 2000.0, 100.0, 0));
        model.GetScale().SetCurrent(TScalar(1.0));
        if (rejected >= 0) {
            model.GetObservations()[static_cast<std::size_t>(rejected)].SetActive(0);
        }
    }
    // The passive points A2 and P1 carry tag blocks.
    void BuildStandard() {
        fPassiveTags = {{1, 7, 12.5}, {4, 12, 3.25}};
        Build({{"A1", {1100, 2200, 150}},
               {"A2", {1200, 2100, 160}},
               {"A3", {1050, 2050, 155}},
               {"A4", {1300.5, 2300, 170}},
               {"M1", {1, 2, 3}}},
              {{"A1", {100, 200, 50}},
               {"A2", {200.003, 100, 60}},
               {"A3", {50, 49.996, 55}},
               {"A4", {300, 300, 70}},
               {"P1", {10, 20, 30}},
               {"PASSIVE-POINT-17", {-5.5, 0.25, 1}}});
    }
    void Add(TPointFile& file, const std::vector<TPointRecord>& records) {
        testing::AddPoints(file.GetPointList(), records, &fFrame);
        for (std::size_t i = 0; i < records.size(); ++i) {
            file.IncrementPointCount();
        }
        int width = file.GetNameWidth();
        for (const TPointRecord& record : records) {
            width = std::max(width, static_cast<int>(record.name.size()));
        }
        TFormatSettings settings = file.GetSettings();
        settings.SetNameWidth(width);
        file.SetSettings(settings);
    }
    // The file name the writers write to.
    std::string Target(const std::string& name) {
        const std::string path = fDirectory / name;
        fActive.SetFileName(path);
        return path;
    }
    template <class TWriter> std::string Write(TWriter&& writer) {
        const std::string path = Target("out");
        writer.SetClock(&FixedTime);
        std::string reason;
        EXPECT_TRUE(writer.Write(fTitle, fTolerance, fActive, fPassive, fComputation.GetModel(),
                                 fTransform, reason))
            << reason;
        return TTempDirectory::Read(path);
    }
    std::string WriteListing() {
        const std::string path = Target("out.KLV");
        TResultsListing listing;
        listing.SetClock(&FixedTime);
        std::string reason;
        EXPECT_TRUE(listing.WriteResults(fTitle, fTolerance, fActive, fPassive,
                                         fComputation.GetModel(), fTransform, reason))
            << reason;
        return TTempDirectory::Read(path);
    }

    // Tag number and value given to the passive point at each position.
    std::vector<std::tuple<std::size_t, int, double>> fPassiveTags;
    TStandInFrame fFrame{"stand-in"};
    TPointFile fActive;
    TPointFile fPassive;
    TPointFile fTransform;
    TComputation fComputation;
    std::string fTitle = "Site test";
    double fTolerance = 0.05;
    TTempDirectory fDirectory;
};

TEST(TListingWriterDate, HasTheTwentyFourCharacterFormOfCtime) {
    EXPECT_EQ(TListingWriter::DateText(FixedTime()), "Mon Dec  4 11:31:05 2026");
    std::tm time = FixedTime();
    time.tm_mday = 14;
    time.tm_mon = 0;
    time.tm_wday = 3;
    time.tm_hour = 9;
    EXPECT_EQ(TListingWriter::DateText(time), "Wed Jan 14 09:31:05 2026");
}

// The whole files, byte for byte, against the checked-in expectations.
TEST_F(TResultWritersTest, WritesTheThreeFilesOfARunWithARejectedPoint) {
    BuildStandard();
    EXPECT_EQ(WriteListing(), ReadData("writers.KLV"));
    EXPECT_EQ(Write(TPunchWriter()), ReadData("writers.PUN"));
    EXPECT_EQ(Write(TCoordinatesWriter()), ReadData("writers.COO"));
}

TEST_F(TResultWritersTest, BannerLinesHaveTheirWidthsAndTheTextIsLatin1WithLineFeeds) {
    BuildStandard();
    const std::string listing = WriteListing();
    EXPECT_EQ(listing.find('\r'), std::string::npos);
    const std::vector<std::string> lines = Lines(listing);
    ASSERT_GT(lines.size(), 40u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], std::string(106, '*'));
    for (int i = 3; i < 14; ++i) {
        EXPECT_EQ(lines[i].size(), 111u) << i;
    }
    EXPECT_EQ(lines[14].size(), 107u);
    EXPECT_EQ(lines[16], std::string(47, ' ') + "\xC0 VOTRE SERVICE" + std::string(49, ' '));
    EXPECT_EQ(lines[18], std::string(49, ' ') + "Kelvo v2.0 " + std::string(40, ' '));
    // The banner's version is the one --version prints, to its minor number.
    EXPECT_EQ(std::string(KELVO_VERSION).rfind("2.0.", 0), 0u) << KELVO_VERSION;
    EXPECT_EQ(lines[19].substr(0, 32), std::string(32, ' '));
    EXPECT_EQ(lines[21], std::string(107, '*'));
    EXPECT_EQ(lines[22], std::string(41, ' ') + "----- FICHIER OUTPUT -----");
    EXPECT_EQ(lines[25], "  Transformation Effectu\xE9"
                         "e:   Site test");
    EXPECT_EQ(lines[27], "  Fait:   Mon Dec  4 11:31:05 2026");
    EXPECT_EQ(lines[30], "  Tolerance de rejet des points actifs:    0.0500000");
    EXPECT_NE(listing.find("COORDONN\xC9"
                           "ES POINTS ACTIFS ANCIEN SYST\xC8"
                           "ME"),
              std::string::npos);
}

TEST_F(TResultWritersTest, UndefinedToleranceIsWrittenAsText) {
    BuildStandard();
    fTolerance = TListingWriter::kUndefinedTolerance;
    EXPECT_NE(WriteListing().find("  Tolerance de rejet des points actifs:   UNDEFINED \n\n"),
              std::string::npos);
}

TEST_F(TResultWritersTest, SectionsAppearOnlyUnderTheirConditions) {
    // No rejected point, a "!" active point whose name is also passive, and no more passive
    // points than active ones, although the transform list holds P1.
    Build({{"A1", {1100, 2200, 150}},
           {"A2", {1200, 2100, 160}},
           {"A3", {1050, 2050, 155}},
           {"P1", {0, 0, 0}, 1}},
          {{"A1", {100, 200, 50}},
           {"A2", {200.003, 100, 60}},
           {"A3", {50, 49.996, 55}},
           {"P1", {10, 20, 30}}},
          -1);
    ASSERT_EQ(fTransform.GetPointCount(), 1);
    const std::string listing = WriteListing();
    EXPECT_NE(listing.find("  POINTS ACTIFS NON TROUV\xC9\n\n"
                           "\n  **************** INFORMATION"),
              std::string::npos);
    EXPECT_EQ(listing.find("HORS TOL"), std::string::npos);
    EXPECT_EQ(listing.find("PASSIFS"), std::string::npos);

    const std::string punch = Write(TPunchWriter());
    // The punch file has no empty line after the (here empty) name list and ends with EMQ:
    // sqrt((9 + 16) / 3) = 2.8868 mm.
    EXPECT_NE(punch.find("  POINTS ACTIFS NON TROUV\xC9\n\n\nCOORDONN"), std::string::npos);
    const std::string ending = "\n      *** EMQ DD =    2.8868  ***\n";
    ASSERT_GE(punch.size(), ending.size());
    EXPECT_EQ(punch.substr(punch.size() - ending.size()), ending);
}

// A value wider than its field of the coordinates file is written whole, and a warning names
// the point and each such field; a value that just fits gives none. H(x) - X by hand (H adds
// (1000, 2000, 100)): A dx = 99 + 1000 - 1100 = -1 m; B dx = 9.99999 m (9999.99 mm, 7
// characters); C dy = -0.99999 m (-999.99 mm); D dz = 80 + 100 - 170 = 10 m. Carried: P1 x =
// 100000 m; P2 x = 99999.99999 m, y = -10000 m; P3 x = -9999.99999 m.
TEST_F(TResultWritersTest, ValuesWiderThanTheirCoordinatesFieldsAreNamedInWarnings) {
    fPassiveTags = {{6, 1234567, 123456.5}, {7, -99999, 99999.99999}};
    Build({{"A", {1100, 2200, 150}},
           {"B", {1200, 2100, 160}},
           {"C", {1050, 2050, 155}},
           {"D", {1300, 2300, 170}}},
          {{"A", {99, 200, 50}},
           {"B", {209.99999, 100, 60}},
           {"C", {50, 49.00001, 55}},
           {"D", {300, 300, 80}},
           {"P1", {99000, 0, 0}},
           {"P2", {98999.99999, -12000, 0}},
           {"P3", {-10999.99999, 0, 0}},
           {"P4", {0, 0, 0}},
           {"THIRTEEN-CHAR", {0, 0, 0}},
           {"FOURTEEN-CHARS", {0, 0, 0}}},
          -1);
    TWarningList warnings;
    TCoordinatesWriter writer;
    writer.SetWarnings(&warnings);
    const std::string coordinates = Write(writer);

    const std::string suffix = "; the file keeps every digit but its columns shift";
    std::vector<std::string> messages;
    for (const TWarning& warning : warnings.Get()) {
        EXPECT_EQ(warning.fCode, "coo-field-overflow");
        messages.push_back(warning.fMessage);
    }
    const std::string wider = " wider than the ";
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "1 point: name" + wider +
                                "13 columns of the coordinates file (up to 14 "
                                "characters)" +
                                suffix,
                            "1 point: x" + wider +
                                "11 columns of the coordinates file (up to 100,000.000 m)" + suffix,
                            "1 point: y" + wider +
                                "11 columns of the coordinates file (up to -10,000.000 m)" + suffix,
                            "1 point: tag number" + wider +
                                "6 columns of the coordinates file (up to "
                                "1,234,567)" +
                                suffix,
                            "1 point: dx" + wider +
                                "7 columns of the coordinates file (up to -1,000.00 mm)" + suffix,
                            "1 point: dz" + wider +
                                "7 columns of the coordinates file (up to 10,000.00 mm)" + suffix,
                            "1 point: tag value" + wider +
                                "11 columns of the coordinates file (up to "
                                "123,456.50000)" +
                                suffix}));
    for (const char* record :
         {" A              1099.00000  2200.00000   150.00000     -1 -1000.00    0.00    0.00 ",
          " P2            99999.99999 -10000.00000   100.00000     -1    0.00 ",
          " P3            -9999.99999  2000.00000   100.00000 1234567    0.00 "}) {
        EXPECT_NE(coordinates.find(record), std::string::npos) << record;
    }
}

// Coordinates of hundreds of kilometres overflow in every record: one warning a field, and
// neighbouring fields share it when they overflow in the same records (y and z here; x
// overflows in one record more).
TEST_F(TResultWritersTest, OverflowWarningsCountTheRecordsOfEachField) {
    std::vector<TPointRecord> passive = {
        {"A1", {100, 200, 50}}, {"A2", {200, 100, 60}}, {"A3", {50, 50, 55}}};
    for (int i = 0; i < 23; ++i) {
        passive.push_back({"CARRIED-POINT-" + std::to_string(i), {200000.0 + i, 300000, 200000}});
    }
    passive.push_back({"P", {500000, 0, 0}});
    Build({{"A1", {1100, 2200, 150}}, {"A2", {1200, 2100, 160}}, {"A3", {1050, 2050, 155}}},
          passive, -1);
    TWarningList warnings;
    TCoordinatesWriter writer;
    writer.SetWarnings(&warnings);
    Write(writer);
    std::vector<std::string> messages;
    for (const TWarning& warning : warnings.Get()) {
        messages.push_back(warning.fMessage);
    }
    const std::string columns = " columns of the coordinates file (up to ";
    const std::string shift = "; the file keeps every digit but its columns shift";
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "23 points: name wider than the 13" + columns + "16 characters)" + shift,
                  "24 points: x wider than the 11" + columns + "501,000.000 m)" + shift,
                  "23 points: y, z wider than the 11" + columns + "302,000.000 m)" + shift}));
}

TEST_F(TResultWritersTest, PrecisionSetsDecimalsAndWholeMillimetresBelowFour) {
    struct TCase {
        int precision;
        const char* row; // the residual row of A2
    };
    const TCase cases[] = {
        {5, "A2                    1200.00300      2100.00000       160.00000       3.00       0.00"
            "       0.00       3.00"},
        {2,
         "A2                    1200.00      2100.00       160.00       3       0       0       3"},
        {0, "A2                     1200       2100        160     3     0     0     3"},
    };
    BuildStandard();
    for (const TCase& c : cases) {
        fActive.SetPrecision(c.precision);
        const std::vector<std::string> lines = Lines(WriteListing());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.row), lines.end()) << c.precision;
    }
}

TEST_F(TResultWritersTest, NegativeAngleIsShiftedIntoTheGonCircle) {
    BuildStandard();
    TAngleTriple angles;
    angles.fThird.SetGon(-0.0012);
    fComputation.GetModel().GetOrientation().SetCurrent(angles);
    const std::string listing = WriteListing();
    EXPECT_NE(listing.find("KAPPA(z) =    399.9988000000 "), std::string::npos);
}

// A phi just past 100 gon is printed as the equivalent triple with phi within 100 gon; the
// matrix, printed from the estimated angles, is that of both triples.
TEST_F(TResultWritersTest, AnglesArePrintedWithPhiWithinAQuarterTurn) {
    BuildStandard();
    TAngleTriple angles;
    angles.fFirst.SetGon(10.0);
    angles.fSecond.SetGon(100.002);
    angles.fThird.SetGon(30.0);
    fComputation.GetModel().GetOrientation().SetCurrent(angles);
    const std::string listing = WriteListing();
    EXPECT_NE(listing.find("OMEGA(x) =    210.0000000000 "), std::string::npos) << listing;
    EXPECT_NE(listing.find("PHI(y) =       99.9980000000 "), std::string::npos);
    EXPECT_NE(listing.find("KAPPA(z) =    230.0000000000 "), std::string::npos);
    // R11 = cos(kappa) cos(phi) of the estimated angles: cos(30 gon) cos(100.002 gon).
    char r11[32];
    std::snprintf(r11, sizeof r11, "R11 = %17.12f",
                  std::cos(30.0 * units::kRadiansPerGon) *
                      std::cos(100.002 * units::kRadiansPerGon));
    EXPECT_NE(listing.find(r11), std::string::npos) << r11;
}

TEST_F(TResultWritersTest, UnopenableOutputIsReportedAndWritesNothing) {
    BuildStandard();
    fActive.SetFileName(fDirectory / "missing-directory/out.KLV");
    TResultsListing listing;
    std::string reason;
    EXPECT_FALSE(listing.WriteResults(fTitle, fTolerance, fActive, fPassive,
                                      fComputation.GetModel(), fTransform, reason));
    EXPECT_EQ(reason, "No output file to open, check the path");
}

TEST_F(TResultWritersTest, ErrorReportHoldsTheBannerAndTheErrorText) {
    const std::string path = Target("out.KLV");
    TResultsListing listing;
    listing.SetClock(&FixedTime);
    std::string reason;
    ASSERT_TRUE(listing.WriteErrorReport(fTitle, fTolerance, fActive,
                                         "Error : first\nError : second\n", reason));
    const std::string report = TTempDirectory::Read(path);
    const std::string ending = "  Tolerance de rejet des points actifs:    0.0500000\n\n\n"
                               "Kelvo terminated under the following error conditions: \n"
                               "Error : first\nError : second\n\n";
    ASSERT_GE(report.size(), ending.size());
    EXPECT_EQ(report.substr(report.size() - ending.size()), ending);
}

// A frame whose conversions fail as a projection does for a point far from the site.
class TThrowingFrame : public TStandInFrame {
public:
    TThrowingFrame() : TStandInFrame("far") {}
    bool ConvertPosition(TSpatialPosition&, TVReferenceFrame*) override { throw "incorrect value"; }
};

// A project of three pairs A1 to A3 (the active points in `activeFrame` in the coordinate
// system of `activeKind`, the passive ones in a stand-in frame) and one passive point to
// carry over in `farFrame`, with H the identity, whose result files exist with the text
// "old". Writes the results and checks that the listing holds the error report with
// `message`, that the older punch and coordinates files stay and that nothing else remains.
void ExpectErrorReportInsteadOfResults(TVReferenceFrame* activeFrame, int activeKind,
                                       TVReferenceFrame* farFrame, const std::string& message) {
    TTempDirectory directory;
    TProject project;
    TStandInFrame frame("stand-in");
    testing::AddPoints(project.GetActivePointFile().GetPointList(),
                       {{"A1", {1, 0, 0}}, {"A2", {0, 1, 0}}, {"A3", {0, 0, 1}}}, activeFrame,
                       activeKind);
    testing::AddPoints(project.GetPassivePointFile().GetPointList(),
                       {{"A1", {1, 0, 0}}, {"A2", {0, 1, 0}}, {"A3", {0, 0, 1}}}, &frame);
    testing::AddPoints(project.GetPassivePointFile().GetPointList(), {{"FAR", {1, 2, 3}}}, farFrame,
                       2);
    for (int i = 0; i < 3; ++i) {
        project.GetActivePointFile().IncrementPointCount();
    }
    for (int i = 0; i < 4; ++i) {
        project.GetPassivePointFile().IncrementPointCount();
    }
    int count = 0;
    TComputation& computation = project.GetComputation();
    computation.PairPoints(project.GetActivePointFile().GetPointList(),
                           project.GetPassivePointFile().GetPointList(),
                           project.GetTransformList().GetPointList(), count);
    std::string errors;
    ASSERT_TRUE(computation.GetModel().Build(computation.GetPairList(), 0,
                                             TRefSystemFactory::Instance().FrameById(0), errors));
    computation.GetModel().GetScale().SetCurrent(TScalar(1.0));

    TFileLocation listing, punch, coordinates;
    listing.SetName(directory.Write("site.KLV", "old\n"));
    punch.SetName(directory.Write("site.PUN", "old\n"));
    coordinates.SetName(directory.Write("site.COO", "old\n"));
    project.SetListingFile(listing);
    project.SetPunchFile(punch);
    project.SetCoordinatesFile(coordinates);

    EXPECT_TRUE(project.WriteResults()) << project.GetOutputErrorText();
    EXPECT_EQ(project.GetOutputErrorText(), "");
    EXPECT_EQ(project.GetErrorText(), message);
    const std::string report = TTempDirectory::Read(listing.GetFullName());
    EXPECT_NE(report.find("Kelvo terminated under the following error conditions: \n" + message),
              std::string::npos);
    EXPECT_EQ(report.find("COORDONN"), std::string::npos);
    EXPECT_EQ(TTempDirectory::Read(punch.GetFullName()), "old\n");
    EXPECT_EQ(TTempDirectory::Read(coordinates.GetFullName()), "old\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()),
                            std::filesystem::directory_iterator()),
              3);
    ASSERT_EQ(project.GetWarnings().Get().size(), 1u);
    EXPECT_EQ(project.GetWarnings().Get()[0].fMessage, punch.GetFullName() + " and " +
                                                           coordinates.GetFullName() +
                                                           " are from an earlier run");
    TRefSystemFactory::DestroyInstance();
}

// A passive point that cannot be carried into "ZCS" while the results are written: the
// listing holds the error report, the older punch and coordinates files stay, and no
// half-written or temporary file remains.
TEST(TResultWritersProjectTest, IncorrectValueWhileWritingLeavesOnlyTheErrorReport) {
    TStandInFrame frame("stand-in");
    TThrowingFrame far;
    ExpectErrorReportInsteadOfResults(&frame, 0, &far,
                                      "Point FAR: incorrect value (position too far from the site "
                                      "for the projection frame)\n");
}

// The same for a point to carry over whose coordinates come out not finite, and for an
// active point whose frame cannot take its transformed position back (the registry's
// frames find no route to a stand-in frame): the computation failed, not the writing.
TEST(TResultWritersProjectTest, PointsThatCannotBeCarriedGiveTheErrorReport) {
    TStandInFrame frame("stand-in");
    TStandInFrame notFinite("not finite", std::nan(""), 0.0, 0.0);
    ExpectErrorReportInsteadOfResults(&frame, 0, &notFinite,
                                      "Point FAR: coordinates not finite (position too far from "
                                      "the site for the projection frame)\n");
    TStandInFrame projection("projection");
    ExpectErrorReportInsteadOfResults(
        &projection, 2, &frame,
        "Point A1: cannot be carried back into the frame of the active file\n");
}

} // namespace
} // namespace kelvo
