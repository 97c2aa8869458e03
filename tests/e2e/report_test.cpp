// The quality report of the example projects as a user gets it (kelvo --json): valid against
// docs/report.schema.json, holding the listing's values unrounded, with statistics that agree
// with each other, and a transformation that PROJ's cct applies as the program does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "examplefiles.h"

namespace kelvo {
namespace {

#ifdef KELVO_PROGRAM

using testing::TExampleCopy;
using testing::TInputFile;
using testing::TInputRecord;
using testing::TVec3;

const char* const kExamples[] = {"oloc", "duv", "sphe", "rs2k"};
const double kPi = 3.14159265358979323846;

std::string ExampleFile(const std::string& example, const std::string& file) {
    return std::string(KELVO_SOURCE_DIR) + "/examples/" + example + "/" + file;
}

// Runs a shell command; its exit status and standard output.
std::pair<int, std::string> Command(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, out};
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The reports checked against docs/report.schema.json by python3-jsonschema (one run for all,
// as loading the module takes seconds), with the validator of the schema's own draft
// (2020-12): empty when every report is valid, otherwise each error with its file and place.
std::string SchemaErrors(const std::vector<std::string>& reportFiles) {
    const std::string script =
        "import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "validator = jsonschema.validators.validator_for(schema)\n"
        "validator.check_schema(schema)\n"
        "assert validator is jsonschema.Draft202012Validator, validator\n"
        "for name in sys.argv[2:]:\n"
        "    for error in validator(schema).iter_errors(json.load(open(name))):\n"
        "        print(name, list(error.absolute_path), error.message)\n";
    std::string command =
        "python3 -c '" + script + "' '" KELVO_SOURCE_DIR "/docs/report.schema.json'";
    for (const std::string& file : reportFiles) {
        command += " '" + file + "'";
    }
    const auto [status, out] = Command(command + " 2>&1");
    return status == 0 ? out : "python3 -c ... exited with " + std::to_string(status) + ": " + out;
}

nlohmann::json ReadReport(const std::string& file) {
    return nlohmann::json::parse(TTempDirectory::Read(file));
}

// The whitespace-separated fields of a line.
std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// The number after the first occurrence of the label in the text.
double NumberAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? std::nan("")
                                   : std::strtod(text.c_str() + at + label.size(), nullptr);
}

TVec3 Vec(const nlohmann::json& triple) {
    return {triple[0].get<double>(), triple[1].get<double>(), triple[2].get<double>()};
}

// A fresh copy of the example run with --json from its root; the run.
testing::TProgramRun RunWithReport(const TExampleCopy& copy, const char* example) {
    return testing::RunProgram(copy.Root(),
                               std::string("--json examples/") + example + "/project.nam");
}

// Each example with --json: the result files stay those of a plain run, the report validates,
// its warnings are those on standard error, its parameters and residuals are the listing's
// within half a unit of the last printed decimal, and its statistics agree with each other:
// sigma0 and the EMQ from the residuals, the redundancy numbers adding up to the redundancy.
// A failed run's report validates too and carries the listing's error text.
TEST(ExampleReports, ValidateAndHoldTheListingsValuesUnrounded) {
    const TTempDirectory reports;
    std::vector<std::string> reportFiles;
    for (const char* example : kExamples) {
        SCOPED_TRACE(example);
        const TExampleCopy copy(example);
        const testing::TProgramRun run = RunWithReport(copy, example);
        ASSERT_EQ(run.result, 0);
        for (const char* extension : {"KLV", "PUN", "COO"}) {
            EXPECT_EQ(testing::WithoutDate(
                          TTempDirectory::Read(copy.File(std::string("site.") + extension))),
                      testing::WithoutDate(TTempDirectory::Read(
                          ExampleFile(example, std::string("expected/site.") + extension))))
                << extension;
        }
        reportFiles.push_back(reports.Write(std::string(example) + ".json",
                                            TTempDirectory::Read(copy.File("site.json"))));
        const nlohmann::json report = ReadReport(copy.File("site.json"));
        ASSERT_EQ(report["status"], "success");

        std::string warnings;
        for (const nlohmann::json& warning : report["warnings"]) {
            warnings += "Warning : " + warning["message"].get<std::string>() + "\n";
        }
        EXPECT_EQ(warnings, run.err);

        const TInputFile active = testing::ReadInputFile(ExampleFile(example, "site.ACT"), true);
        const int p = active.precision;
        EXPECT_EQ(report["precision"], p);
        EXPECT_EQ(report["scale_fixed"], active.scaleFixed);
        EXPECT_EQ(report["tolerance_m"], active.tolerance);
        EXPECT_EQ(report["frame_keyword"], active.frameKeyword);

        const std::string listing = TTempDirectory::Read(copy.File("site.KLV"));
        const nlohmann::json& parameters = report["parameters"];
        const double half = 0.5;
        EXPECT_NEAR(parameters["omega_gon"].get<double>(), NumberAfter(listing, "OMEGA(x) = "),
                    half * std::pow(10.0, -(p + 5)));
        EXPECT_NEAR(parameters["phi_gon"].get<double>(), NumberAfter(listing, "PHI(y) =   "),
                    half * std::pow(10.0, -(p + 5)));
        EXPECT_NEAR(parameters["kappa_gon"].get<double>(), NumberAfter(listing, "KAPPA(z) = "),
                    half * std::pow(10.0, -(p + 5)));
        EXPECT_NEAR(parameters["tx_m"].get<double>(), NumberAfter(listing, "TX = "),
                    half * std::pow(10.0, -p));
        EXPECT_NEAR(parameters["ty_m"].get<double>(), NumberAfter(listing, "TY = "),
                    half * std::pow(10.0, -p));
        EXPECT_NEAR(parameters["tz_m"].get<double>(), NumberAfter(listing, "TZ = "),
                    half * std::pow(10.0, -p));
        EXPECT_NEAR(parameters["scale"].get<double>(), NumberAfter(listing, "CHELLE:"),
                    half * std::pow(10.0, -(p + 7)));
        const char* const elements[3][3] = {{"R11 = ", "R12 = ", "R13 = "},
                                            {"R21 = ", "R22 = ", "R23 = "},
                                            {"R31 = ", "R32 = ", "R33 = "}};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(report["rotation_matrix"][i][j].get<double>(),
                            NumberAfter(listing, elements[i][j]), half * std::pow(10.0, -(p + 7)));
            }
        }

        // The residual tables' rows: a name, H(x) and DX, DY, DZ, DD (8 fields; the rows of
        // the table of both systems have 7).
        std::map<std::string, std::vector<double>> listed;
        for (const std::string& line : testing::Lines(listing)) {
            const std::vector<std::string> fields = Fields(line);
            if (fields.size() == 8 && fields[0] != "NOM") {
                std::vector<double>& values = listed[fields[0]];
                for (std::size_t k = 1; k < 8; ++k) {
                    values.push_back(std::strtod(fields[k].c_str(), nullptr));
                }
            }
        }
        const double mmHalf = half * std::pow(10.0, -(p - 3));
        double squares = 0.0;
        double redundancy = 0.0;
        int accepted = 0;
        for (const nlohmann::json& point : report["common_points"]) {
            const std::string name = point["name"];
            SCOPED_TRACE(name);
            ASSERT_EQ(listed.count(name), 1u);
            const std::vector<double>& row = listed[name];
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(point["old_in_new_m"][c].get<double>(), row[c],
                            half * std::pow(10.0, -p));
                EXPECT_NEAR(point["residual_mm"][c].get<double>(), row[3 + c], mmHalf);
            }
            EXPECT_NEAR(point["dd_mm"].get<double>(), row[6], mmHalf);
            if (point["status"] == "accepted") {
                ++accepted;
                squares += std::pow(point["dd_mm"].get<double>(), 2);
                for (int c = 0; c < 3; ++c) {
                    redundancy += point["redundancy_numbers"][c].get<double>();
                }
            }
        }
        const int u = active.scaleFixed ? 6 : 7;
        EXPECT_EQ(report["observations"], 3 * accepted);
        EXPECT_EQ(report["unknowns"], u);
        EXPECT_EQ(report["redundancy"], 3 * accepted - u);
        EXPECT_NEAR(redundancy, 3 * accepted - u, 1e-9);
        EXPECT_NEAR(report["sigma0_mm"].get<double>(), std::sqrt(squares / (3 * accepted - u)),
                    1e-9);
        EXPECT_NEAR(std::sqrt(squares / accepted), NumberAfter(listing, "*** EMQ DD = "), 0.5e-4);

        // The carried points: the coordinates file's last records, in the same order, with the
        // same coordinates (x, y, z or x, y, h of the new file) before their rounding to 5
        // decimals; a precision for each.
        const std::vector<std::string> records =
            testing::Lines(TTempDirectory::Read(copy.File("site.COO")));
        const nlohmann::json& carried = report["carried_points"];
        ASSERT_LE(carried.size(), records.size());
        ASSERT_GT(carried.size(), 0u);
        for (std::size_t i = 0; i < carried.size(); ++i) {
            const std::vector<std::string> fields =
                Fields(records[records.size() - carried.size() + i]);
            ASSERT_GE(fields.size(), 4u);
            EXPECT_EQ(carried[i]["name"], fields[0]);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(carried[i]["new_m"][c].get<double>(),
                            std::strtod(fields[1 + c].c_str(), nullptr), 0.5e-5 + 1e-9)
                    << fields[0];
            }
            EXPECT_GT(carried[i]["ellipse"]["a_mm"].get<double>(), 0.0) << fields[0];
        }
    }

    // A weighted run with errors in both systems in a projection frame validates too.
    {
        const TExampleCopy copy("duv");
        ASSERT_EQ(testing::RunProgram(copy.Root(), "--json --sigma-new 5,10 --sigma-old 15 "
                                                   "examples/duv/project.nam")
                      .result,
                  0);
        reportFiles.push_back(
            reports.Write("duv-weighted.json", TTempDirectory::Read(copy.File("site.json"))));
    }
    {
        const TExampleCopy copy("weighted");
        ASSERT_EQ(testing::RunProgram(copy.Root(),
                                      "--json --sigma-new 5,10 --sigma-old 15 --sigmas "
                                      "examples/weighted/site.sig --distribute idw "
                                      "examples/weighted/project.nam")
                      .result,
                  0);
        reportFiles.push_back(
            reports.Write("weighted.json", TTempDirectory::Read(copy.File("site.json"))));
    }

    const TExampleCopy copy("oloc");
    copy.Edit("site.ACT", "\n0.025\n", "\n0.0001\n");
    const testing::TProgramRun run =
        testing::RunProgram(copy.Root(), "--json -- examples/oloc/project.nam");
    EXPECT_EQ(run.result, 6);
    reportFiles.push_back(copy.File("site.json"));
    EXPECT_EQ(SchemaErrors(reportFiles), "");
    const nlohmann::json report = ReadReport(copy.File("site.json"));
    EXPECT_EQ(report["status"], "failed");
    const std::string error = report["error"];
    EXPECT_NE(TTempDirectory::Read(copy.File("site.KLV")).find("conditions: \n" + error),
              std::string::npos)
        << error;
    EXPECT_EQ(report["rejections"].size(), 12u);
}

// A carried point at the centroid of the accepted common points' old positions: there the
// translation is uncorrelated with the rotation and the scale (their design columns add up to
// zero over the points), so with unit weights its covariance is sigma0^2 / n I, and with
// equal a-priori standard deviations s of the new coordinates and sigma0 = 1 it is s^2 / n I
// (hand derivation; 1e-9 relative, the carried point's old coordinates rounded to 0.1 um).
TEST(ExampleReports, PrecisionAtTheCentroidIsThatOfTheMean) {
    const TExampleCopy copy("oloc");
    ASSERT_EQ(RunWithReport(copy, "oloc").result, 0);
    nlohmann::json report = ReadReport(copy.File("site.json"));
    double centroid[3] = {0.0, 0.0, 0.0};
    int n = 0;
    for (const nlohmann::json& point : report["common_points"]) {
        if (point["status"] == "accepted") {
            ++n;
            for (int c = 0; c < 3; ++c) {
                centroid[c] += point["old_m"][c].get<double>();
            }
        }
    }
    ASSERT_GT(n, 3);
    char record[160];
    std::snprintf(record, sizeof record, "CENTRE %.7f %.7f %.7f\n", centroid[0] / n,
                  centroid[1] / n, centroid[2] / n);
    copy.Edit("site.PAS", "\nPN201 ", std::string("\n") + record + "PN201 ");

    const struct {
        const char* options;
        double sigmaMm; // 0: sigma0 of the report
    } cases[] = {{"--json", 0.0}, {"--json --sigma-new 5 --apriori-variance", 5.0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.options);
        ASSERT_EQ(testing::RunProgram(copy.Root(),
                                      std::string(test.options) + " examples/oloc/project.nam")
                      .result,
                  0);
        report = ReadReport(copy.File("site.json"));
        const double expected =
            (test.sigmaMm > 0.0 ? test.sigmaMm : report["sigma0_mm"].get<double>()) /
            std::sqrt(static_cast<double>(n));
        bool found = false;
        for (const nlohmann::json& point : report["carried_points"]) {
            if (point["name"] == "CENTRE") {
                found = true;
                for (int c = 0; c < 3; ++c) {
                    EXPECT_NEAR(point["sigma_mm"][c].get<double>(), expected, 1e-9 * expected);
                }
            }
        }
        EXPECT_TRUE(found);
    }
}

// Runs cct with the PROJ string (forward, or inverse with -I) on the points; the results.
std::vector<TVec3> Cct(const std::string& proj, const std::vector<TVec3>& points, bool inverse,
                       const TTempDirectory& directory) {
    std::string input;
    char line[128];
    for (const TVec3& p : points) {
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
        input += line;
    }
    const std::string file = directory.Write("cct-input.txt", input);
    const auto [status, out] =
        Command(std::string("cct -d 10 ") + (inverse ? "-I " : "") + proj + " '" + file + "'");
    EXPECT_EQ(status, 0) << out;
    std::vector<TVec3> results;
    for (const std::string& row : testing::Lines(out)) {
        const std::vector<std::string> fields = Fields(row);
        if (fields.size() >= 3) {
            results.push_back({std::strtod(fields[0].c_str(), nullptr),
                               std::strtod(fields[1].c_str(), nullptr),
                               std::strtod(fields[2].c_str(), nullptr)});
        }
    }
    EXPECT_EQ(results.size(), points.size()) << out;
    return results;
}

void ExpectNear(const TVec3& a, const TVec3& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The report's PROJ string through the real cct: the example's carried points land on the
// coordinates file's records to 0.01 mm (its last decimal is 0.01 mm; for the projection
// keywords both sides are compared in "ZCS", the records carried there by the library), the
// common points on old_in_new_m to 0.001 mm, and cct -I brings them back to 0.001 mm. The
// 4 x 4 matrix gives old_in_new_m, and the inverse parameters, applied as X = m R x + T with
// R built here from the gon values, give the old positions back (1e-6 m).
TEST(ExampleReports, GiveATransformationThatCctAppliesAsTheProgram) {
    for (const char* example : kExamples) {
        SCOPED_TRACE(example);
        const TExampleCopy copy(example);
        const testing::TProgramRun run = RunWithReport(copy, example);
        ASSERT_EQ(run.result, 0);
        const nlohmann::json report = ReadReport(copy.File("site.json"));
        const nlohmann::json& transformation = report["transformation"];
        const std::string proj = transformation["proj"];
        const TInputFile passive = testing::ReadInputFile(ExampleFile(example, "site.PAS"), false);
        EXPECT_EQ(transformation["frame"],
                  passive.frameKeyword == "*OLOC" ? "local Cartesian" : "ZCS");

        std::set<std::string> common;
        std::vector<TVec3> oldPoints;
        std::vector<TVec3> images;
        for (const nlohmann::json& point : report["common_points"]) {
            common.insert(point["name"].get<std::string>());
            oldPoints.push_back(Vec(point["old_m"]));
            images.push_back(Vec(point["old_in_new_m"]));
        }
        // The carried points: the coordinates file's records of points that are not common.
        std::vector<TVec3> carriedOld;
        std::vector<TVec3> carriedNew;
        for (const std::string& line :
             testing::Lines(TTempDirectory::Read(copy.File("site.COO")))) {
            const std::vector<std::string> fields = Fields(line);
            if (fields.empty() || common.count(fields[0]) != 0) {
                continue;
            }
            TInputRecord record{'\0', fields[0], {0.0, 0.0, 0.0}};
            for (int c = 0; c < 3; ++c) {
                record.c[c] = std::strtod(fields[1 + c].c_str(), nullptr);
            }
            carriedNew.push_back(testing::Cartesian(passive.frameKeyword, record));
            for (const TInputRecord& old : passive.records) {
                if (old.name == record.name && old.mark == '\0') {
                    carriedOld.push_back(testing::Cartesian(passive.frameKeyword, old));
                }
            }
        }
        TRefSystemFactory::DestroyInstance();
        ASSERT_EQ(carriedOld.size(), carriedNew.size());
        ASSERT_GE(carriedOld.size(), 3u);

        const TTempDirectory directory;
        const std::vector<TVec3> carried = Cct(proj, carriedOld, false, directory);
        for (std::size_t i = 0; i < carried.size() && i < carriedNew.size(); ++i) {
            ExpectNear(carried[i], carriedNew[i], 1e-5, "carried point " + std::to_string(i));
        }
        const std::vector<TVec3> back = Cct(proj, carried, true, directory);
        for (std::size_t i = 0; i < back.size(); ++i) {
            ExpectNear(back[i], carriedOld[i], 1e-6, "cct -I, carried point " + std::to_string(i));
        }
        const std::vector<TVec3> forward = Cct(proj, oldPoints, false, directory);
        for (std::size_t i = 0; i < forward.size(); ++i) {
            ExpectNear(forward[i], images[i], 1e-6, "common point " + std::to_string(i));
        }

        const nlohmann::json& matrix = transformation["matrix_4x4"];
        const nlohmann::json& inverse = transformation["inverse"];
        const double toRadians = kPi / 200.0;
        const testing::TSimilarityParameters h = {inverse["omega_gon"].get<double>() * toRadians,
                                                  inverse["phi_gon"].get<double>() * toRadians,
                                                  inverse["kappa_gon"].get<double>() * toRadians,
                                                  inverse["scale"].get<double>(),
                                                  inverse["tx_m"].get<double>(),
                                                  inverse["ty_m"].get<double>(),
                                                  inverse["tz_m"].get<double>()};
        for (std::size_t i = 0; i < oldPoints.size(); ++i) {
            const double x[4] = {oldPoints[i].x, oldPoints[i].y, oldPoints[i].z, 1.0};
            double y[4] = {0.0, 0.0, 0.0, 0.0};
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    y[r] += matrix[r][c].get<double>() * x[c];
                }
            }
            ExpectNear({y[0], y[1], y[2]}, images[i], 1e-6, "matrix, point " + std::to_string(i));
            EXPECT_EQ(y[3], 1.0);
            ExpectNear(testing::Apply(h, images[i]), oldPoints[i], 1e-6,
                       "inverse, point " + std::to_string(i));
        }
    }
}

#endif

} // namespace
} // namespace kelvo
