// The quality report of a run (--json): when it is written, what a failed run's report holds,
// the conversion of Latin-1 names and title, and a report that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "report/tqualityreport.h"
#include "tapplication.h"

namespace kelvo {
namespace {

using testing::RunMain;
using TRun = testing::TMainRun;

// Six common points, names and title in Latin-1 ("\xE9" is e acute), one of them 0.2 m off
// in the new system, and a point to carry.
const std::string kPassive = "A\xE9 0 0 0\nB 100 0 1\nC 100 100 2\nD 0 100 3\nE 50 50 10\n"
                             "F 30 70 5\nN 60 40 4\n";
const std::string kActive = "R\xE9seau\n0.05\nA\xE9 0 0 0.001\nB 100 0 1\nC 100.2 100 2\n"
                            "D 0 100 3.001\nE 50 50 10\nF 30 70 5\n";

TEST(QualityReport, IsWrittenWhenAskedForAfterTheInputsWereRead) {
    struct TCase {
        const char* what;
        std::vector<std::string> options;
        std::string active;
        int result;
        const char* status; // null: no report
    };
    const std::vector<TCase> cases = {
        {"a successful run", {"--json"}, kActive, 0, "success"},
        {"the same without --json", {}, kActive, 0, nullptr},
        {"too few points left", {"--json"}, "T\n0.05\nA\xE9 0 0 0\nB 100 0 1\n", 6, "failed"},
        {"an active file that cannot be read", {"--json"}, "T\n0.05\nB 100 0\n", 3, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDirectory directory;
        const std::string site = directory / "site";
        directory.Write("site.ACT", c.active);
        directory.Write("site.PAS", kPassive);
        const std::string project =
            directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");
        std::vector<std::string> arguments = c.options;
        arguments.push_back(project);
        const TRun run = RunMain(arguments);
        EXPECT_EQ(run.result, c.result);
        ASSERT_EQ(std::filesystem::exists(site + ".json"), c.status != nullptr);
        if (c.status == nullptr) {
            continue;
        }
        const nlohmann::json report = nlohmann::json::parse(TTempDirectory::Read(site + ".json"));
        EXPECT_EQ(report["format"], "kelvo-report");
        EXPECT_EQ(report["version"], 1);
        EXPECT_EQ(report["status"], c.status);
        EXPECT_EQ(report["active_file"], site + ".ACT");
        if (std::string(c.status) == "failed") {
            EXPECT_EQ(report["error"],
                      "Solution Not found: Not enough point pairs to compute a solution or  "
                      "tolerance is too optimistic. \n");
            EXPECT_FALSE(report.contains("parameters"));
            EXPECT_FALSE(report.contains("common_points"));
            continue;
        }
        EXPECT_TRUE(report["error"].is_null());
        EXPECT_EQ(report["title"], "R\xC3\xA9seau");
        ASSERT_EQ(report["common_points"].size(), 6u);
        EXPECT_EQ(report["common_points"][0]["name"], "A\xC3\xA9");
        EXPECT_EQ(report["common_points"][2]["status"], "rejected");
        EXPECT_FALSE(report["common_points"][2].contains("redundancy_numbers"));
        ASSERT_EQ(report["rejections"].size(), 1u);
        EXPECT_EQ(report["rejections"][0]["name"], "C");
        EXPECT_EQ(report["rejections"][0]["tolerance_m"], 0.05);
        EXPECT_EQ(report["observations"], 15);
        EXPECT_EQ(report["redundancy"], 8);
        // The cycles are numbered from 1 in order; C was rejected after one of them, and a
        // later one rejected nothing.
        const nlohmann::json& cycles = report["iterations"];
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            EXPECT_EQ(cycles[i]["cycle"], i + 1);
            EXPECT_GE(cycles[i]["iterations"].get<int>(), 1);
        }
        EXPECT_LT(report["rejections"][0]["cycle"].get<std::size_t>(), cycles.size());
        EXPECT_EQ(cycles.back()["pass"], 2);
        EXPECT_EQ(report["transformation"]["frame"], "local Cartesian");
    }
}

// The report belongs to the set of result files: when it cannot be written, none of the set
// is.
TEST(QualityReport, AReportThatCannotBeWrittenEndsWithCodeFiveAndNoResultFile) {
    TTempDirectory directory;
    const std::string site = directory / "site";
    directory.Write("site.ACT", kActive);
    directory.Write("site.PAS", kPassive);
    std::filesystem::create_directory(site + ".json");
    const std::string project = directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");

    const TRun run = RunMain({"--json", project});
    EXPECT_EQ(run.result, 5);
    EXPECT_EQ(run.err,
              "Error : cannot write the output file \"" + site + ".json\": Is a directory\n");
    EXPECT_FALSE(std::filesystem::exists(site + ".KLV"));
    EXPECT_FALSE(std::filesystem::exists(site + ".COO"));
}

TEST(QualityReport, FileNameAndProjString) {
    EXPECT_EQ(TQualityReport::FileName("/data/site.KLV"), "/data/site.json");
    EXPECT_EQ(TQualityReport::FileName("c:\\x\\a.dKLV"), "c:\\x\\a.djson");

    // An angle just below a full turn is written as the small negative rotation it is:
    // 1e-5 rad = 1e-5 * 180 * 3600 / pi arc-seconds = 2.0626480624709636".
    const double t[3] = {1.5, -2.25, 1e-3};
    const std::string proj =
        TQualityReport::ProjString(2.0 * 3.14159265358979323846 - 1e-5, 0.0, 1e-5, t, 1.000004);
    EXPECT_EQ(proj.substr(0, proj.find(" +rx=")),
              "+proj=helmert +convention=coordinate_frame +exact +x=1.5 +y=-2.25 +z=0.001");
    const auto after = [&proj](const std::string& label) {
        return std::strtod(proj.c_str() + proj.find(label) + label.size(), nullptr);
    };
    EXPECT_NEAR(after(" +rx="), -2.0626480624709636, 1e-9);
    EXPECT_EQ(after(" +ry="), 0.0);
    EXPECT_NEAR(after(" +rz="), 2.0626480624709636, 1e-9);
    EXPECT_NEAR(after(" +s="), 4.0, 1e-9);
}

} // namespace
} // namespace kelvo
