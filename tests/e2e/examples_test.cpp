#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/estimation/closedform.h"
#include "examplefiles.h"
#include "frames/tareferenceframe.h"
#include "numeric/tpositionvector.h"
#include "points/tspatialposition.h"
#include "registry/trefsystemfactory.h"

namespace kelvo {
namespace {

using testing::TExampleCopy;
using testing::TInputFile;
using testing::TInputRecord;

const std::string kStart = "Kelvo is starting.....\n";
const std::string kEnd = "Kelvo Completed.....\n";
const double kPi = 3.14159265358979323846;

// The warning about the active point without partner that every example has.
std::string Unpaired(const std::string& name) {
    return "Warning : 1 active point has no partner in the passive file and takes no part in the "
           "estimation: " +
           name + "\n";
}

// The example projects, the common point whose old coordinates carry the planted error
// (tools/make_examples.py), and the run's standard error: the warnings the example raises
// (its active point without partner; AP201 of "*RS2K" lies a little beyond all its common
// points).
struct TExample {
    const char* name;
    const char* plantedError;
    std::string err;
};
const TExample kExamples[] = {
    {"oloc", "PF106", Unpaired("PF151")},
    {"duv", "T112", Unpaired("T151")},
    {"sphe", "R103", Unpaired("R151")},
    {"rs2k", "A118",
     Unpaired("A151") + "Warning : 1 carried point lies farther from the centroid of the "
                        "accepted common points than any of them (up to 1.04 times the "
                        "distance of the farthest, 6042.123 m): its coordinates are "
                        "extrapolated\n"}};

std::string ExampleFile(const std::string& example, const std::string& file) {
    return std::string(KELVO_SOURCE_DIR) + "/examples/" + example + "/" + file;
}

// The number written after the first occurrence of the label; NaN when the label is missing.
double NumberAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no '" << label << "' in the listing";
        return std::nan("");
    }
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

// The names listed under the listing's heading of rejected points, up to the next empty line.
std::set<std::string> RejectedNames(const std::string& listing) {
    std::set<std::string> names;
    const std::vector<std::string> lines = testing::Lines(listing);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("POINTS ACTIFS HORS TOL") == std::string::npos ||
            lines[i].back() != ':') {
            continue;
        }
        for (++i; i < lines.size() && !testing::TrimLeft(lines[i]).empty(); ++i) {
            std::string name = testing::TrimLeft(lines[i]);
            names.insert(name.substr(0, name.find(' ')));
        }
    }
    return names;
}

#ifdef KELVO_PROGRAM

// The copy's KLV, PUN and COO are the example's expected ones, the date line excepted.
void ExpectTheExpectedFiles(const TExampleCopy& copy, const std::string& example) {
    for (const char* extension : {"KLV", "PUN", "COO"}) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(
            testing::WithoutDate(TTempDirectory::Read(copy.File(std::string("site.") + extension))),
            testing::WithoutDate(TTempDirectory::Read(
                ExampleFile(example, std::string("expected/site.") + extension))));
    }
}

// Every example, run by the built program as a user runs it, gives the checked-in result
// files byte for byte, the date line excepted.
TEST(ExampleProjects, GiveTheExpectedResultFiles) {
    for (const TExample& example : kExamples) {
        SCOPED_TRACE(example.name);
        const TExampleCopy copy(example.name);
        const testing::TProgramRun run = testing::RunProgram(
            copy.Root(), std::string("examples/") + example.name + "/project.nam");
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.out, kStart + kEnd);
        EXPECT_EQ(run.err, example.err);
        EXPECT_EQ(copy.Entries(), (std::vector<std::string>{"project.nam", "site.ACT", "site.COO",
                                                            "site.KLV", "site.PAS", "site.PUN"}));
        for (const char* extension : {"KLV", "PUN", "COO"}) {
            SCOPED_TRACE(extension);
            const std::string produced =
                TTempDirectory::Read(copy.File(std::string("site.") + extension));
            const std::string expected = TTempDirectory::Read(
                ExampleFile(example.name, std::string("expected/site.") + extension));
            ASSERT_NE(expected, "<missing>");
            EXPECT_EQ(testing::WithoutDate(produced), testing::WithoutDate(expected));
            // The date line: the 24-character time of the run, and only in the banners.
            int dateLines = 0;
            for (const std::string& line : testing::Lines(produced)) {
                if (line.rfind("  Fait: ", 0) == 0) {
                    ++dateLines;
                    EXPECT_EQ(line.size(), 8u + 2u + 24u) << line;
                }
            }
            EXPECT_EQ(dateLines, std::string(extension) == "COO" ? 0 : 1);
        }
    }
}

// The weighted example, run as its README line says: GNSS-like new points (5 mm in plan, 10 mm
// in height, two points at 2 and 3 mm by the sigma file), an old network at 15 mm with one
// point at 40/60 mm. The tolerance rejects the planted error of 16 cm (G110), the test of a
// point flags the smaller one of 6.7 cm that the tolerance keeps (G104), the global test
// passes, and the result files are the expected ones.
TEST(ExampleProjects, WeightedExampleRejectsFlagsAndPassesTheGlobalTest) {
    const TExampleCopy copy("weighted");
    const testing::TProgramRun run = testing::RunProgram(
        copy.Root(), "--sigma-new 5,10 --sigma-old 15 --sigmas examples/weighted/site.sig --json "
                     "examples/weighted/project.nam");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.err, Unpaired("G151") + "Warning : point G104 fails the outlier test (T = 5.85 "
                                          "> 5.42, p = 0.00055); tolerance rejection kept it\n");
    ExpectTheExpectedFiles(copy, "weighted");
    const nlohmann::json report =
        nlohmann::json::parse(TTempDirectory::Read(copy.File("site.json")));
    EXPECT_EQ(report["stochastic_model"]["model"], "errors-in-both");
    EXPECT_EQ(report["global_test"]["passed"], true);
    std::set<std::string> rejected;
    std::set<std::string> significant;
    for (const nlohmann::json& point : report["common_points"]) {
        if (point["status"] == "rejected") {
            rejected.insert(point["name"].get<std::string>());
        } else if (point["test"]["significant"] == true) {
            significant.insert(point["name"].get<std::string>());
        }
    }
    EXPECT_EQ(rejected, std::set<std::string>{"G110"});
    EXPECT_EQ(significant, std::set<std::string>{"G104"});
    // GN203's own old precision (40, 40, 60 mm) shows in its carried precision.
    for (const nlohmann::json& point : report["carried_points"]) {
        const double sigmaX = point["sigma_mm"][0].get<double>();
        EXPECT_EQ(point["name"] == "GN203", sigmaX > 40.0) << point["name"] << " " << sigmaX;
    }
}

// The weighted example's plot draws the confidence ellipses to the scale its legend states:
// the map's scale from two grid lines, the factor from the legend; the scale bar's length is
// its value on that scale, and every common point's ellipse has the semi-axes and direction
// of the quality report's (the same numbers for a local frame), within 0.01 mm of paper
// (the plot writes two decimals). An unweighted plot has no ellipse (the examples' expected
// plots are compared byte for byte elsewhere).
TEST(ExampleProjects, WeightedPlotDrawsTheEllipsesToTheirStatedScale) {
    const TExampleCopy copy("weighted");
    ASSERT_EQ(testing::RunProgram(copy.Root(), "--sigma-new 5,10 --sigma-old 15 --sigmas "
                                               "examples/weighted/site.sig --json --plot "
                                               "--distribute idw examples/weighted/project.nam")
                  .result,
              0);
    const std::string svg = TTempDirectory::Read(copy.File("site.svg"));
    const nlohmann::json report =
        nlohmann::json::parse(TTempDirectory::Read(copy.File("site.json")));
    std::smatch match;
    // Two x grid lines: "M<paper>,<top>V..." and their labels, the step in metres.
    ASSERT_TRUE(std::regex_search(
        svg, match, std::regex("<path class=\"grid\" d=\"M([0-9.]+),[0-9.]+V[0-9.]+M([0-9.]+),")));
    const double gridPaper = std::stod(match[2]) - std::stod(match[1]);
    ASSERT_TRUE(std::regex_search(
        svg, match,
        std::regex("class=\"tick\" text-anchor=\"middle\">([0-9]+)</text>\n<text "
                   "[^>]*class=\"tick\" text-anchor=\"middle\">([0-9]+)</text>")));
    const double scale = gridPaper / (std::stod(match[2]) - std::stod(match[1])); // mm per m
    ASSERT_TRUE(std::regex_search(
        svg, match, std::regex("Ellipse de confiance 95 % \xC3\x97 ([0-9 ]+)</text>")));
    std::string factorText = match[1];
    factorText.erase(std::remove(factorText.begin(), factorText.end(), ' '), factorText.end());
    const double factor = std::stod(factorText);
    ASSERT_TRUE(std::regex_search(svg, match,
                                  std::regex("id=\"scale-ellipse\" "
                                             "d=\"M([0-9.]+),[0-9.]+V[0-9.]+M[0-9.]+,[0-9.]+H([0-9."
                                             "]+)M[^>]*>\n<text[^>]*>([0-9]+) mm \\(demi-axe\\)")));
    EXPECT_NEAR(std::stod(match[2]) - std::stod(match[1]),
                std::stod(match[3]) / 1000.0 * scale * factor, 0.01);
    int checked = 0;
    for (const nlohmann::json& point : report["common_points"]) {
        const std::string name = point["name"];
        const std::regex drawn(
            "<title>" + name +
            " : [^<]*</title><ellipse cx=\"[0-9.]+\" cy=\"[0-9.]+\" rx=\"([0-9.]+)\" "
            "ry=\"([0-9.]+)\" transform=\"rotate\\((-?[0-9.]+) ");
        ASSERT_TRUE(std::regex_search(svg, match, drawn)) << name;
        const nlohmann::json& ellipse = point["ellipse"];
        EXPECT_NEAR(std::stod(match[1]), ellipse["a_mm"].get<double>() / 1000.0 * scale * factor,
                    0.01)
            << name;
        EXPECT_NEAR(std::stod(match[2]), ellipse["b_mm"].get<double>() / 1000.0 * scale * factor,
                    0.01)
            << name;
        EXPECT_NEAR(std::stod(match[3]), -0.9 * ellipse["orientation_gon"].get<double>(), 0.01)
            << name;
        ++checked;
    }
    EXPECT_EQ(checked, 16);
    // The carried points' corrections (--distribute): green arrows on the residuals' scale.
    ASSERT_TRUE(std::regex_search(svg, match,
                                  std::regex("R\xC3\xA9sidu DX, DY \xC3\x97 ([0-9 ]+)</text>")));
    std::string residualText = match[1];
    residualText.erase(std::remove(residualText.begin(), residualText.end(), ' '),
                       residualText.end());
    const double residualFactor = std::stod(residualText);
    checked = 0;
    for (const nlohmann::json& point : report["carried_points"]) {
        const std::string name = point["name"];
        const std::regex arrow("<title>" + name +
                               "</title><ellipse [^>]*/><line x1=\"([0-9.]+)\" y1=\"([0-9.]+)\" "
                               "x2=\"([0-9.]+)\" y2=\"([0-9.]+)\" stroke=\"#2e7d32\"");
        ASSERT_TRUE(std::regex_search(svg, match, arrow)) << name;
        const double dx = std::stod(match[3]) - std::stod(match[1]);
        const double dy = std::stod(match[4]) - std::stod(match[2]);
        const double cx = point["correction_mm"][0].get<double>() / 1000.0 * scale * residualFactor;
        const double cy = point["correction_mm"][1].get<double>() / 1000.0 * scale * residualFactor;
        EXPECT_NEAR(dx, cx, 0.01) << name;
        EXPECT_NEAR(dy, -cy, 0.01) << name; // paper y downwards
        ++checked;
    }
    EXPECT_EQ(checked, 6);

    ASSERT_EQ(testing::RunProgram(copy.Root(), "--plot examples/weighted/project.nam").result, 0);
    EXPECT_EQ(TTempDirectory::Read(copy.File("site.svg")).find("<ellipse"), std::string::npos);
}

// Tabs, blanks before line ends, long comment lines and names given twice read as a surveyor
// means them: the results stay those of the example byte for byte, and each duplicate gives
// one warning line on standard error, naming its line as an editor counts it (the header has
// 6 comment lines now).
TEST(ExampleProjects, KeepTheirResultsThroughBlanksTabsAndDuplicates) {
    TExampleCopy copy("oloc");
    copy.Edit("site.ACT", "% Control", "%" + std::string(300, '-') + "\n% Control");
    copy.Edit("site.ACT", "0.025\n% frame", "0.025\t\n%" + std::string(300, '=') + "\n% frame");
    copy.Edit("site.ACT", "$ 7 nail", "$ 7 nail \t");
    copy.Edit("site.ACT", "$0.0 5 nail", "$0.0 5 nail\nPF101 1 2 3 % given again");
    copy.Edit("site.PAS", "PN201      2210.6820   3737.4943  510.4392  $ 9 bolt",
              "PN201\t2210.6820\t3737.4943\t510.4392\t$ 9 bolt\t");
    copy.Edit("site.PAS", "PN202      2943.5696   3736.7510  508.4902  $ 9 bolt",
              "PN202      2943.5696   3736.7510  508.4902  $ 9 ");
    copy.Edit("site.PAS", "512.5705", "512.5705\nPN201 1 2 3");
    const testing::TProgramRun run = testing::RunProgram(copy.Root(), "examples/oloc/project.nam");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.out, kStart + kEnd);
    EXPECT_EQ(run.err, "Warning : point PF101 given again on line 36 of the active file; the first "
                       "record is used\n"
                       "Warning : point PN201 given again on line 25 of the passive file; the "
                       "first record is used\n" +
                           Unpaired("PF151"));
    ExpectTheExpectedFiles(copy, "oloc");
}

#endif

// The expected listings are trusted because they agree with a closed-form least-squares
// similarity computed here from the inputs without the point of the planted error, which
// must be the one and only rejected point. The listing's values are within the convergence
// threshold t = 10^-(p+1) of the fit (radians for the angles, the bare number for the scale
// and the rotation elements) plus half a unit of the last printed decimal; the translation
// T = X - m R x (centroids) inherits the angle and scale errors magnified by |x|, so its
// tolerance is t (1 + 4 |x|).
TEST(ExampleProjects, ListParametersThatAgreeWithAClosedFormFit) {
    for (const TExample& example : kExamples) {
        SCOPED_TRACE(example.name);
        const TInputFile active =
            testing::ReadInputFile(ExampleFile(example.name, "site.ACT"), true);
        const TInputFile passive =
            testing::ReadInputFile(ExampleFile(example.name, "site.PAS"), false);
        ASSERT_EQ(active.frameKeyword, passive.frameKeyword);

        std::vector<testing::TVec3> oldPoints;
        std::vector<testing::TVec3> newPoints;
        for (const TInputRecord& o : passive.records) {
            for (const TInputRecord& n : active.records) {
                if (o.mark == '\0' && n.mark == '\0' && o.name == n.name &&
                    o.name != example.plantedError) {
                    oldPoints.push_back(testing::Cartesian(passive.frameKeyword, o));
                    newPoints.push_back(testing::Cartesian(active.frameKeyword, n));
                }
            }
        }
        TRefSystemFactory::DestroyInstance();
        ASSERT_GE(oldPoints.size(), 10u);
        ASSERT_LE(oldPoints.size(), 30u);
        const testing::TClosedFormSimilarity fit =
            testing::FitSimilarity(oldPoints, newPoints, !active.scaleFixed);

        const std::string listing =
            TTempDirectory::Read(ExampleFile(example.name, "expected/site.KLV"));
        ASSERT_NE(listing, "<missing>");
        EXPECT_EQ(RejectedNames(listing), std::set<std::string>{example.plantedError});

        const int p = active.precision;
        const double threshold = std::pow(10.0, -(p + 1));
        const double elementTolerance = threshold + 0.5 * std::pow(10.0, -(p + 7));
        const char* const elements[3][3] = {{"R11 = ", "R12 = ", "R13 = "},
                                            {"R21 = ", "R22 = ", "R23 = "},
                                            {"R31 = ", "R32 = ", "R33 = "}};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(NumberAfter(listing, elements[i][j]), fit.r[i][j], elementTolerance)
                    << elements[i][j];
            }
        }
        EXPECT_NEAR(NumberAfter(listing, "CHELLE:"), fit.scale, elementTolerance);

        // R = R3(kappa) R2(phi) R1(omega): R31 = sin phi, R32 = -cos phi sin omega,
        // R33 = cos phi cos omega, R21 = -sin kappa cos phi, R11 = cos kappa cos phi.
        const double toGon = 200.0 / kPi;
        const double angles[3] = {std::atan2(-fit.r[2][1], fit.r[2][2]) * toGon,
                                  std::asin(fit.r[2][0]) * toGon,
                                  std::atan2(-fit.r[1][0], fit.r[0][0]) * toGon};
        const char* const angleLabels[3] = {"OMEGA(x) = ", "PHI(y) =   ", "KAPPA(z) = "};
        for (int k = 0; k < 3; ++k) {
            const double listed = NumberAfter(listing, angleLabels[k]);
            EXPECT_GE(listed, 0.0) << angleLabels[k] << "is written in [0, 400) gon";
            EXPECT_LT(listed, 400.0) << angleLabels[k];
            const double difference = std::remainder(listed - angles[k], 400.0);
            EXPECT_NEAR(difference, 0.0, threshold * toGon + 0.5 * std::pow(10.0, -(p + 5)))
                << angleLabels[k] << listed << " gon against " << angles[k];
        }

        double centroid = 0.0;
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (const testing::TVec3& x : oldPoints) {
                sum += c == 0 ? x.x : c == 1 ? x.y : x.z;
            }
            centroid += std::pow(sum / static_cast<double>(oldPoints.size()), 2);
        }
        const double translationTolerance =
            threshold * (1.0 + 4.0 * std::sqrt(centroid)) + 0.5 * std::pow(10.0, -p);
        const char* const translationLabels[3] = {"TX = ", "TY = ", "TZ = "};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(NumberAfter(listing, translationLabels[k]), fit.t[k], translationTolerance)
                << translationLabels[k];
        }
    }
}

#ifdef KELVO_PROGRAM

// Faulty variants of the examples: what the program answers, and which files it leaves.
TEST(ExampleProjects, AnswerFaultyVariantsWithTheirExitCodesAndMessages) {
    const std::vector<std::string> inputsOnly = {"project.nam", "site.ACT", "site.PAS"};
    struct TCase {
        const char* what;
        const char* example;
        const char* file;
        std::string from;
        std::string to;
        int result;
        std::string out;      // between the start and completion messages
        std::string errStart; // a part of standard error (empty: nothing is written there)
        std::vector<std::string> entries;
        std::string inListing; // text the results listing must hold
    };
    const std::vector<TCase> cases = {
        // Comment lines before the title and after the tolerance are not counted: title 1,
        // tolerance 2, "*OLOC" 3, "*PREC 5" 4, blank line 5, PF101 6, the comment 7, PF102 8;
        // a warning gives the shift.
        {"a word after a record's coordinates", "oloc", "site.ACT", "486.6512", "486.6512 x", 3,
         "Error reading the active file: \nline number 8 : Too much information to read\n",
         "Warning : line numbers of the active file in the messages above do not count its 4 "
         "header comment lines: line 8 is line 12 of the file\n",
         inputsOnly, ""},
        {"a coordinate that is no number", "duv", "site.ACT", "4705.4673   2085.6739",
         "4705.4673   abc", 3,
         "Error reading the active file: \nline number 8 : The <y> coordinate is not valid\n"
         "line number 8 : Too much information to read\n",
         "Warning : line numbers of the active file in the messages above do not count its 3 "
         "header comment lines: line 8 is line 11 of the file\n",
         inputsOnly, ""},
        {"the precision keyword in the passive file", "sphe", "site.PAS", "*SPHE\n",
         "*SPHE\n*PREC 4\n", 1,
         "Error Reading the passive file: \nline number 2 : Unknown Keyword\n", "", inputsOnly, ""},
        {"a project file naming a missing passive file", "rs2k", "project.nam", "site\nPAS",
         "site\nPAX", 1, "Invalid Active or Passive File specified in Project File\n",
         "kelvo: the passive file \"examples/rs2k/site.PAX\" cannot be read: No such file or "
         "directory",
         inputsOnly, ""},
        // A tolerance that every point reaches: points are rejected until two pairs are left.
        {"a tolerance too optimistic",
         "oloc",
         "site.ACT",
         "\n0.025\n",
         "\n0.0001\n",
         6,
         "",
         "Solution Not found: Not enough point pairs to compute a solution or  tolerance is too "
         "optimistic. \n",
         {"project.nam", "site.ACT", "site.KLV", "site.PAS"},
         "Kelvo terminated under the following error conditions: \nSolution Not found: Not "
         "enough point pairs to compute a solution or  tolerance is too optimistic. \n"},
        {"a passive point outside the geoid grid", "rs2k", "site.PAS", "4259.6157   1338.3919",
         "4259.6157  -1338.3919", 1, "", "Error : spatial position not in the DUV grid", inputsOnly,
         ""},
        // The sphere's plane formulas give NaN this far from the site.
        {"a common point far from the site",
         "sphe",
         "site.PAS",
         "R102       3713.1587   2241.0031",
         "R102       3713.1587   1e9",
         6,
         "",
         "Point R102: coordinates not finite (position too far from the site for the projection "
         "frame)\n",
         {"project.nam", "site.ACT", "site.KLV", "site.PAS"},
         "Kelvo terminated under the following error conditions: \nPoint R102: coordinates not "
         "finite (position too far from the site for the projection frame)\n\n"},
        {"a point to carry over far from the site",
         "sphe",
         "site.PAS",
         "RP201       377.2126   2765.9446",
         "RP201       377.2126   1e9",
         6,
         "",
         "Point RP201: coordinates not finite (position too far from the site for the "
         "projection frame)\n",
         {"project.nam", "site.ACT", "site.KLV", "site.PAS"},
         "Kelvo terminated under the following error conditions: \nPoint RP201: coordinates not "
         "finite (position too far from the site for the projection frame)\n\n"},
        {"a point to carry over beyond the coordinates file's columns",
         "sphe",
         "site.PAS",
         "RP201       377.2126   2765.9446",
         "RP201       377.2126   5000000",
         0,
         "",
         "Warning : 1 point: y wider than the 11 columns of the coordinates file (up to "
         "4,999,951.013 m); the file keeps every digit but its columns shift\n",
         {"project.nam", "site.ACT", "site.COO", "site.KLV", "site.PAS", "site.PUN"},
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TExampleCopy copy(c.example);
        copy.Edit(c.file, c.from, c.to);
        const testing::TProgramRun run =
            testing::RunProgram(copy.Root(), std::string("examples/") + c.example + "/project.nam");
        EXPECT_EQ(run.result, c.result);
        // A fatal end ("Error : ...") prints no completion message.
        if (c.errStart.rfind("Error : ", 0) != 0) {
            EXPECT_EQ(run.out, kStart + c.out + kEnd);
        }
        if (c.errStart.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(c.errStart), std::string::npos) << run.err;
            if (!c.out.empty()) {
                EXPECT_EQ(run.out, kStart + c.out + kEnd);
            }
        }
        EXPECT_EQ(copy.Entries(), c.entries);
        if (!c.inListing.empty()) {
            EXPECT_NE(TTempDirectory::Read(copy.File("site.KLV")).find(c.inListing),
                      std::string::npos);
        }
    }
}

// Runs a shell command; its standard output and error are returned in `output`.
int RunCommand(const std::string& command, const std::string& logFile, std::string& output) {
    const int status = std::system((command + " >'" + logFile + "' 2>&1").c_str());
    output = TTempDirectory::Read(logFile);
    std::filesystem::remove(logFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The width and height of a PNG file, from its IHDR chunk; 0 x 0 when it is no PNG.
std::pair<unsigned, unsigned> PngSize(const std::string& path) {
    const std::string png = TTempDirectory::Read(path);
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        png.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto word = [&png](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(png[at + i]);
        }
        return value;
    };
    return {word(16), word(20)};
}

// --plot on every example, and on one whose computation fails: the other result files stay
// as they are without it, the plot is the committed one (the date line excepted), valid
// against the SVG 1.1 DTD (xmllint of Debian's libxml2-utils, the DTD from w3c-sgml-lib
// through the XML catalogue, no network), and rsvg-convert (librsvg2-bin) renders it as an
// A4 landscape picture: 1123 pixels wide give 1123 x 210 / 297 = 794 pixels high.
TEST(ExampleProjects, PlotTheirResidualsAsValidSvgThatRenders) {
    struct TCase {
        const char* example;
        std::string from; // an edit of site.ACT (none when empty)
        std::string to;
        std::string err; // standard error
    };
    std::vector<TCase> cases;
    for (const TExample& example : kExamples) {
        cases.push_back({example.name, "", "", example.err});
    }
    cases.push_back({"oloc", "\n0.025\n", "\n0.0001\n",
                     "Solution Not found: Not enough point pairs to compute a solution or  "
                     "tolerance is too optimistic. \n" +
                         Unpaired("PF151")}); // no solution
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.example) + (c.from.empty() ? "" : " failing"));
        const TExampleCopy copy(c.example);
        if (!c.from.empty()) {
            copy.Edit("site.ACT", c.from, c.to);
        }
        const testing::TProgramRun run = testing::RunProgram(
            copy.Root(), std::string("--plot examples/") + c.example + "/project.nam");
        EXPECT_EQ(run.out, kStart + kEnd);
        EXPECT_EQ(run.err, c.err);
        const std::string svg = copy.File("site.svg");
        ASSERT_TRUE(std::filesystem::is_regular_file(svg));
        if (c.from.empty()) {
            EXPECT_EQ(run.result, 0);
            for (const char* name : {"site.KLV", "site.PUN", "site.COO", "site.svg"}) {
                SCOPED_TRACE(name);
                const std::string expected =
                    TTempDirectory::Read(ExampleFile(c.example, std::string("expected/") + name));
                ASSERT_NE(expected, "<missing>");
                EXPECT_EQ(testing::WithoutDate(TTempDirectory::Read(copy.File(name))),
                          testing::WithoutDate(expected));
            }
        } else {
            EXPECT_EQ(run.result, 6);
            EXPECT_NE(TTempDirectory::Read(svg).find("class=\"error\">Solution Not found"),
                      std::string::npos);
        }
        int dateLines = 0;
        for (const std::string& line : testing::Lines(TTempDirectory::Read(svg))) {
            dateLines += testing::IsDateLine(line) ? 1 : 0;
        }
        EXPECT_EQ(dateLines, 1);

        std::string output;
        EXPECT_EQ(RunCommand("xmllint --noout --valid --nonet '" + svg + "'",
                             copy.File("xmllint.log"), output),
                  0)
            << output;
        EXPECT_EQ(output, "");
        const std::string png = copy.File("site.png");
        EXPECT_EQ(RunCommand("rsvg-convert --format=png --width=1123 --output='" + png + "' '" +
                                 svg + "'",
                             copy.File("rsvg.log"), output),
                  0)
            << output;
        EXPECT_EQ(output, "");
        const auto [width, height] = PngSize(png);
        EXPECT_EQ(width, 1123u);
        EXPECT_NEAR(height, 794.0, 1.0);
    }
}

#endif

} // namespace
} // namespace kelvo
