// What a first-time user is told when a result may be doubtful or the input was read otherwise
// than meant (the common mistakes of spreadsheet exports, a tolerance in millimetres, a
// failed computation): one line each on standard error, in the quality report too, and the
// result files as they would be without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/tmainrun.h"
#include "app/ttempdirectory.h"
#include "examplefiles.h"

namespace kelvo {
namespace {

// The run's standard output must be exactly kStart, then the case's expected output, then kEnd, so
// these two banners frame every comparison of run.out.
const std::string kStart = "Kelvo is starting.....\n";
const std::string kEnd = "Kelvo Completed.....\n";
// Prepended to an input to check that the reader skips it and that the warning text still counts
// lines from the first real line.
const std::string kBom = "\xEF\xBB\xBF";

// A control set of 7 common points, new = old + (1000, 2000, 100) m with a few millimetres of
// noise (EMQ 2.9 mm), and one point to carry over.
const std::string kCommonOld = "C1 100.000 200.000 50.000\n"
                               "C2 400.000 150.000 55.000\n"
                               "C3 700.000 300.000 48.000\n"
                               "C4 650.000 700.000 60.000\n"
                               "C5 300.000 650.000 52.000\n"
                               "C6 120.000 480.000 58.000\n"
                               "C7 480.000 420.000 45.000\n";
// Each new point is its old one shifted by (1000, 2000, 100) plus a few millimetres; for example,
// C1 (100, 200, 50) becomes (1100.002, 2200.001, 150.003), an offset of 2, 1 and 3 mm.
const std::string kCommonNew = "C1 1100.002 2200.001 150.003\n"
                               "C2 1400.001 2149.998 155.000\n"
                               "C3 1699.997 2300.002 147.998\n"
                               "C4 1650.001 2700.001 160.002\n"
                               "C5 1299.998 2650.003 152.001\n"
                               "C6 1120.003 2479.999 157.999\n"
                               "C7 1480.000 2420.001 144.998\n";
// N1 has no active partner; it is the point carried over, so a clean run reports no unpaired
// point.
const std::string kPassive = kCommonOld + "N1 500.000 500.000 50.000\n";
const std::string kActive = "Control network\n0.05\n" + kCommonNew;

// The text with every occurrence of `from` replaced by `to` (which must occur).
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    // find gives the first match only, so only that one occurrence is replaced.
    const std::size_t at = text.find(from);
    // A non-fatal expectation: a case whose search text is missing is reported with that text, and
    // the table is still built.
    EXPECT_NE(at, std::string::npos) << from;
    // When the text is missing it is returned unchanged, so the case runs on the unedited file.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// One row of the scenario table: the two inputs to write, and everything the run must produce from
// them.
struct TWarnedRun {
    // Used as the SCOPED_TRACE label, so a failure names its case.
    const char* what;
    std::string active;
    std::string passive;
    // The expected exit code; only 0 and 6 leave a JSON report behind, and the check at the report
    // read depends on that.
    int result;
    std::string out;                // between the start and completion messages
    std::string err;                // the whole of standard error
    // Compared in order with the report's warning codes, so the order of warnings matters.
    std::vector<std::string> codes; // the report's warnings (none is written for 1 to 4)
    // When true, the listing, punch and coordinates files must equal those of the baseline run on
    // kActive and kPassive.
    bool plainResults;              // the result files are those of kActive and kPassive
};

TEST(WarningsOfARun, TellWhatMakesAResultDoubtfulOnStandardErrorAndInTheReport) {
    // Builds 23 extra active points, X1 to X23, that have no passive partner, together with the
    // expected list of names.
    std::string moreActive;
    std::string named;
    for (int i = 1; i <= 23; ++i) {
        const std::string name = "X" + std::to_string(i);
        moreActive += name + " 1 2 3\n";
        // Only the first 20 names are listed, joined by ", ": i = 1 gives "X1", i = 2 appends ",
        // X2", and i = 21 to 23 add nothing, which matches the message's "and 3 more".
        named += i > 20 ? "" : (i > 1 ? ", " : "") + name;
    }
    // C1 given again 30 times: 20 warnings and the count of the others.
    std::string repeated;
    std::string repeatedWarnings;
    for (int line = 9; line < 39; ++line) {
        repeated += "C1 100.000 200.000 50.000\n";
        if (line < 29) {
            repeatedWarnings += "Warning : point C1 given again on line " + std::to_string(line) +
                                " of the passive file; the first record is used\n";
        }
    }
    // A name of 1 + 99 = 100 characters: long enough to be cut in the warning and to overflow the
    // coordinates file's name column.
    const std::string longName = "L" + std::string(99, 'x');
    // A shared prefix for the one-point case; the unpaired name follows it.
    const std::string unpaired = "Warning : 1 active point has no partner in the passive file "
                                 "and takes no part in the estimation: ";
    const std::string utf8 = "Warning : the passive file looks like UTF-8, while Kelvo reads "
                             "Latin-1: ";
    // The first case is the control, with no warnings and results equal to the baseline.
    const std::vector<TWarnedRun> cases = {
        {"nothing to warn of", kActive, kPassive, 0, "", "", {}, true},
        {"a byte-order mark at the start of each file",
         kBom + kActive,
         kBom + kPassive,
         0,
         "",
         "Warning : the active file starts with a UTF-8 byte-order mark, which is skipped, and "
         "looks like UTF-8, while Kelvo reads Latin-1: its other characters are ASCII, which "
         "reads the same\n"
         "Warning : the passive file starts with a UTF-8 byte-order mark, which is skipped, and "
         "looks like UTF-8, while Kelvo reads Latin-1: its other characters are ASCII, which "
         "reads the same\n",
         {"utf-8", "utf-8"},
         true},
        {"a passive file saved as UTF-8",
         Edited(kActive, "C3 ", "C\xF4te3 "),
         Edited(kPassive, "C3 ", "C\xC3\xB4te3 "),
         0,
         "",
         utf8 +
             "each character outside ASCII (the first on line 3) reads as two; convert the "
             "file with iconv -f UTF-8 -t LATIN1\n" +
             unpaired + "C\xF4te3\n",
         {"utf-8", "unpaired"},
         false},
        {"a byte-order mark and UTF-8 names",
         kActive,
         kBom + Edited(kPassive, "N1 ", "N\xC3\xB4\x31 "),
         0,
         "",
         "Warning : the passive file starts with a UTF-8 byte-order mark, which is skipped, and "
         "looks like UTF-8, while Kelvo reads Latin-1: each character outside ASCII (the first "
         "on line 8) reads as two; convert the file with iconv -f UTF-8 -t LATIN1//TRANSLIT, "
         "which also drops the mark\n",
         {"utf-8"},
         false},
        {"a typo'd name",
         Edited(kActive, "C3 ", "Cote3 "),
         Edited(kPassive, "C3 ", "C\xF4te3 "),
         0,
         "",
         unpaired + "Cote3\n",
         {"unpaired"},
         false},
        {"23 active points without partner",
         kActive + moreActive,
         kPassive,
         0,
         "",
         "Warning : 23 active points have no partner in the passive file and take no part in "
         "the estimation: " +
             named + " and 3 more\n",
         {"unpaired"},
         false},
        // Gross errors of 15 to 30 cm in four points: the rejections keep the three whose
        // residuals the errors of the others pulled up least.
        {"a run rejected down to 3 points",
         Edited(Edited(Edited(Edited(kActive, "C1 1100.002", "C1 1100.302"), "C2 1400.001 2149.998",
                              "C2 1400.001 2150.248"),
                       "147.998", "148.198"),
                "C4 1650.001", "C4 1649.851"),
         kPassive,
         0,
         "",
         "Warning : rejections left 3 of 7 common points (redundancy 2, sigma0 11.0 mm): look at "
         "the leave-one-out residuals (--json) or take a larger tolerance\n",
         {"heavy-rejection"},
         false},
        {"a failed computation",
         "Control network\n0.05\nC1 1100.002 2200.001 150.003\n",
         kPassive,
         6,
         "",
         "Solution Not found: Not enough point pairs to compute a solution or  tolerance is too "
         "optimistic. \n",
         {},
         false},
        // Title 1, tolerance 2, C1 3, C2 4, C2 again 5, the faulty C3 6.
        {"comment lines in the header and an error after them",
         "% exported 2026-05-04\n% by the field book\n% new system\nControl network\n0.05\n"
         "% the points\n" +
             Edited(kCommonNew, "C3", "C2 1 2 3\nC3 1699.997 x"),
         kPassive,
         3,
         "Error reading the active file: \nline number 6 : The <y> coordinate is not valid\n"
         "line number 6 : Too much information to read\n",
         "Warning : point C2 given again on line 9 of the active file; the first record is used\n"
         "Warning : line numbers of the active file in the messages above do not count its 4 "
         "header comment lines: line 6 is line 10 of the file\n",
         {},
         false},
        {"a ;-separated passive file",
         kActive,
         Edited(kPassive, "C2 400.000 150.000 55.000", "C2;400.000;150.000;55.000"),
         1,
         "Error Reading the passive file: \nline number 2 : No coordinates to read\n",
         "Warning : the lines of the passive file that cannot be read hold \";\" or a decimal "
         "comma (the first on line 2): fields must be separated by blanks; a decimal comma is "
         "not read\n",
         {},
         false},
        {"decimal commas",
         Edited(kActive, "C7 1480.000 2420.001", "C7 1480,000 2420,001"),
         kPassive,
         3,
         "Error reading the active file: \nline number 9 : The <x> coordinate is not valid\n"
         "line number 9 : Too much information to read\n",
         "Warning : the lines of the active file that cannot be read hold \";\" or a decimal "
         "comma (the first on line 9): fields must be separated by blanks; a decimal comma is "
         "not read\n",
         {},
         false},
        {"geocentric coordinates",
         "Geocentric\n0.05\n"
         "G1 4786016.745 630011.918 4170083.851\nG2 4786516.301 630512.099 4169483.398\n"
         "G3 4785516.799 631012.701 4170583.702\nG4 4786216.402 629512.298 4170283.999\n",
         "G1 4786016.645 630012.118 4170083.551\nG2 4786516.200 630512.300 4169483.100\n"
         "G3 4785516.700 631012.900 4170583.400\nG4 4786216.300 629512.500 4170283.700\n"
         "N1 4786116.000 630112.000 4170183.000\n",
         0,
         "",
         "Warning : 5 points: x, y, z wider than the 11 columns of the coordinates file (up to "
         "4,786,516.301 m); the file keeps every digit but its columns shift\n",
         {"coo-field-overflow"},
         false},
        {"a name given 31 times", kActive, kPassive + repeated, 0, "",
         repeatedWarnings + "Warning : ... and 10 more warnings of this kind (duplicate)\n",
         std::vector<std::string>(21, "duplicate"), true},
        // Names that would drive the terminal (set its title, clear the screen) are shown with
        // their control bytes escaped; the report keeps them as read.
        {"names holding terminal escapes",
         kActive,
         kPassive + "\x1B]0;owned\x07N2 400 400 50\n\x1B]0;owned\x07N2 400 400 50\n"
                    "\x1B[2JN3\x9B 400 400 50\n\x1B[2JN3\x9B 400 400 50\n",
         0,
         "",
         "Warning : point \\x1b]0;owned\\x07N2 given again on line 10 of the passive file; the "
         "first record is used\n"
         "Warning : point \\x1b[2JN3\\x9b given again on line 12 of the passive file; the "
         "first record is used\n",
         {"duplicate", "duplicate"},
         false},
        {"a name of 100 characters",
         kActive,
         kPassive + longName + " 400 400 50\n",
         0,
         "",
         "Warning : the name Lxxxxxxxxxxxxxxxxxxx... on line 9 of the passive file has 100 "
         "characters: the listing and the punch file pad every name to the longest\n"
         "Warning : 1 point: name wider than the 13 columns of the coordinates file (up to 100 "
         "characters); the file keeps every digit but its columns shift\n",
         {"long-name", "coo-field-overflow"},
         false},
        {"a tolerance of 50",
         Edited(kActive, "\n0.05\n", "\n50\n"),
         kPassive,
         0,
         "",
         "Warning : tolerance 50 m rejects nothing here (the largest residual is 3.5 mm); the "
         "tolerance is in metres\n",
         {"tolerance-units"},
         false},
    };

    // A baseline run on the unedited inputs, without --json, whose result files every case with
    // plainResults is compared against.
    TTempDirectory plain;
    plain.Write("site.ACT", kActive);
    plain.Write("site.PAS", kPassive);
    // The project file names each input by its path without extension, followed by the extension
    // on the next line.
    const std::string plainSite = plain / "site";
    // If the baseline fails, the comparisons below would be meaningless, so the test stops here.
    ASSERT_EQ(testing::RunMain(
                  {plain.Write("project.nam", plainSite + "\nACT\n" + plainSite + "\nPAS\n")})
                  .result,
              0);

    // Each case gets a fresh temporary folder, so no file of an earlier case can be mistaken for
    // this run's.
    for (const TWarnedRun& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDirectory directory;
        directory.Write("site.ACT", c.active);
        directory.Write("site.PAS", c.passive);
        const std::string site = directory / "site";
        const std::string project =
            directory.Write("project.nam", site + "\nACT\n" + site + "\nPAS\n");

        // --json makes the run write its quality report as site.json beside the inputs.
        const testing::TMainRun run = testing::RunMain({"--json", project});
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.out, kStart + c.out + kEnd);
        EXPECT_EQ(run.err, c.err);

        // Read returns the text "<missing>" for a file that is absent.
        const std::string report = TTempDirectory::Read(site + ".json");
        // The report must exist exactly when the exit code is 0 or 6. For example, an exit code of
        // 3 requires "<missing>". A mismatch ends the whole test, because the parsing below would
        // fail.
        ASSERT_EQ(report == "<missing>", c.result != 0 && c.result != 6);
        if (c.result == 0 || c.result == 6) {
            const nlohmann::json json = nlohmann::json::parse(report);
            // unpaired stays 0 when no "unpaired" warning is present, and then the report must
            // list no unpaired points.
            std::vector<std::string> codes;
            std::size_t unpaired = 0;
            for (const nlohmann::json& warning : json["warnings"]) {
                codes.push_back(warning["code"]);
                if (warning["code"] == "unpaired") {
                    // stoul reads the number at the start of the report message, for example 23
                    // from "23 active points …"; a message that does not start with a digit makes
                    // stoul throw.
                    unpaired = std::stoul(warning["message"].get<std::string>());
                }
            }
            EXPECT_EQ(codes, c.codes);
            // The report names every point that the warning counts.
            EXPECT_EQ(json["unpaired_points"].size(), unpaired);
        }
        // Checked only where the warning should change nothing in the results, such as a skipped
        // byte-order mark or duplicates that keep the first record.
        if (c.plainResults) {
            for (const char* extension : {".KLV", ".PUN", ".COO"}) {
                // Both sides pass through WithoutDate, so that runs made at different times can
                // still compare equal.
                EXPECT_EQ(testing::WithoutDate(TTempDirectory::Read(site + extension)),
                          testing::WithoutDate(TTempDirectory::Read(plainSite + extension)))
                    << extension;
            }
        }
    }
}

} // namespace
} // namespace kelvo
