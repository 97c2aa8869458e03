/*
 * Checks how TCommandLine turns an argument list into one action (run, help, version or usage
 * error) and what it records for a run. Options come before the single project file, and "--" ends
 * the options, so the next word is a file even if it starts with dashes. --help and --version must
 * stand alone, each option may appear once, and a value follows either as the next word or after
 * '='. A run gets its project file, by default c:\temp\file.nam, and TRunOptions holding report
 * flags, thread count, precision, test settings and TTableOptions for a run from two point tables.
 * For a usage error, GetProblem holds the text shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tcommandline.h"

namespace kelvo {
namespace {

using TAction = TCommandLine::TAction;

// One command line and what it should parse to.
struct TCommandLineCase {
    std::vector<std::string> arguments;
    TAction action;
    std::string projectFile; // kRun: the file to run; kUsageError: the problem text
};

// Shared by every bad --threads value: 0, 1025, -1 and 2x each give it.
const char* const kThreadsProblem = "option '--threads' needs a whole number from 1 to 1024";

TEST(TCommandLineTest, ParsesEveryFormOfTheCommandLine) {
    // A bare "-" is an unknown option, not a file name. An option after the project file is
    // refused rather than taken as a second file. A word after "--" counts as a project file even
    // when it looks like an option, so "--json" there makes two files.
    const std::vector<TCommandLineCase> cases = {
        {{}, TAction::kRun, "c:\\temp\\file.nam"},
        {{"site.nam"}, TAction::kRun, "site.nam"},
        {{"--", "-odd.nam"}, TAction::kRun, "-odd.nam"},
        {{"--", "--help"}, TAction::kRun, "--help"},
        {{"--help"}, TAction::kHelp, ""},
        {{"--version"}, TAction::kVersion, ""},
        {{"-h"}, TAction::kUsageError, "unknown option '-h'"},
        {{"-"}, TAction::kUsageError, "unknown option '-'"},
        {{"--verbose", "site.nam"}, TAction::kUsageError, "unknown option '--verbose'"},
        {{"site.nam", "--help"}, TAction::kUsageError, "'--help' must be used alone"},
        {{"--version", "site.nam"}, TAction::kUsageError, "'--version' must be used alone"},
        {{"a.nam", "b.nam"}, TAction::kUsageError, "more than one project file given"},
        {{"--", "a.nam", "b.nam"}, TAction::kUsageError, "more than one project file given"},
        {{"--json", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--plot", "--json", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--json", "--", "-odd.nam"}, TAction::kRun, "-odd.nam"},
        {{"--json"}, TAction::kRun, "c:\\temp\\file.nam"},
        {{"site.nam", "--json"}, TAction::kUsageError, "option '--json' after the project file"},
        {{"--plot", "--plot", "site.nam"}, TAction::kUsageError, "option '--plot' given twice"},
        {{"site.nam", "--report"},
         TAction::kUsageError,
         "option '--report' after the project file"},
        {{"--", "--json", "site.nam"}, TAction::kUsageError, "more than one project file given"},
        {{"--json", "--help"}, TAction::kUsageError, "'--help' must be used alone"},
        {{"--threads", "2", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--threads", "0", "site.nam"}, TAction::kUsageError, kThreadsProblem},
        {{"--threads", "1025"}, TAction::kUsageError, kThreadsProblem},
        {{"--threads", "-1"}, TAction::kUsageError, kThreadsProblem},
        {{"--threads", "2x"}, TAction::kUsageError, kThreadsProblem},
        {{"--threads"}, TAction::kUsageError, "option '--threads' needs a value"},
        {{"--threads", "2", "--threads", "3"},
         TAction::kUsageError,
         "option '--threads' given twice"},
        {{"site.nam", "--threads", "2"},
         TAction::kUsageError,
         "option '--threads' after the project file"},
        {{"--sigma-new", "5,10", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--sigma-old=15", "--sigmas", "s.txt", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--alpha", "0.01", "--power=0.9", "--confidence", "0.99"},
         TAction::kRun,
         "c:\\temp\\file.nam"},
        {{"--sigma-new"}, TAction::kUsageError, "option '--sigma-new' needs a value"},
        {{"--sigma-new", "5,", "site.nam"},
         TAction::kUsageError,
         "option '--sigma-new' takes PLAN[,HEIGHT] in millimetres, not '5,'"},
        {{"--sigma-old=-1", "site.nam"},
         TAction::kUsageError,
         "option '--sigma-old' takes PLAN[,HEIGHT] in millimetres, not '-1'"},
        {{"--sigma-new", "5,10,2", "site.nam"},
         TAction::kUsageError,
         "option '--sigma-new' takes PLAN[,HEIGHT] in millimetres, not '5,10,2'"},
        {{"--alpha", "1", "site.nam"},
         TAction::kUsageError,
         "option '--alpha' takes a number between 0 and 1, not '1'"},
        {{"--power=0.8x", "site.nam"},
         TAction::kUsageError,
         "option '--power' takes a number between 0 and 1, not '0.8x'"},
        {{"--sigmas", "a", "--sigmas=b", "site.nam"},
         TAction::kUsageError,
         "option '--sigmas' given twice"},
        {{"site.nam", "--sigma-new", "5"},
         TAction::kUsageError,
         "option '--sigma-new' after the project file"},
        {{"--apriori-variance", "--sigmas", "s.txt", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--distribute", "idw:2.5", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--distribute=multiquadric", "site.nam"}, TAction::kRun, "site.nam"},
        {{"--distribute", "spline", "site.nam"},
         TAction::kUsageError,
         "option '--distribute' takes idw[:K] (K > 0) or multiquadric[:C] (C >= 0, metres), not "
         "'spline'"},
        {{"--apriori-variance", "site.nam"},
         TAction::kUsageError,
         "option '--apriori-variance' needs an a-priori precision (--sigma-new, --sigma-old or "
         "--sigmas)"},
        // A run from two point tables.
        {{"--new", "n.csv", "--old=o.csv", "--tolerance", "0.02", "--json"},
         TAction::kRun,
         "c:\\temp\\file.nam"},
        {{"--new", "n.csv", "--tolerance", "0.02"},
         TAction::kUsageError,
         "options '--new' and '--old' go together"},
        {{"--new", "n.csv", "--old", "o.csv"},
         TAction::kUsageError,
         "a run from tables needs --tolerance"},
        {{"--new", "n", "--old", "o", "--tolerance", "0,02"},
         TAction::kUsageError,
         "option '--tolerance' takes a number of metres >= 0, not '0,02'"},
        {{"--tolerance", "0.02", "site.nam"},
         TAction::kUsageError,
         "the options of a run from tables need --new and --old"},
        {{"--new", "n", "--old", "o", "--tolerance", "1", "site.nam"},
         TAction::kUsageError,
         "options '--new' and '--old' replace the project file: give none"},
        {{"--new", "n", "--old", "o", "--tolerance", "1", "--crs-new", "EPSG:4937"},
         TAction::kUsageError,
         "options '--crs-new' and '--crs-old' go together"},
        {{"--new", "n", "--old", "o", "--tolerance", "1", "--frame", "duv", "--crs-new", "a",
          "--crs-old", "b"},
         TAction::kUsageError,
         "option '--frame' does not go with '--crs-new' and '--crs-old'"},
        {{"--new", "n", "--old", "o", "--tolerance", "1", "--frame", "utm"},
         TAction::kUsageError,
         "option '--frame' takes oloc, duv, sphe or rs2k, not 'utm'"},
        {{"--new", "n", "--old", "o", "--tolerance", "1", "--decimals", "8"},
         TAction::kUsageError,
         "option '--decimals' takes a whole number from 0 to 7, not '8'"},
        {{"--fixed-scale", "--fixed-scale", "--new", "n", "--old", "o", "--tolerance", "1"},
         TAction::kUsageError,
         "option '--fixed-scale' given twice"},
        {{"--new", "n", "--old", "o", "--tolerance", "1", "--title", "\xE2\x82\xAC 2026"},
         TAction::kUsageError,
         "option '--title' has a character that Latin-1, the result files' encoding, cannot "
         "hold"},
    };
    for (const TCommandLineCase& c : cases) {
        std::string line;
        // Each argument goes in brackets, so an empty or spaced argument is visible in a failure
        // trace.
        for (const std::string& argument : c.arguments) {
            line += " [" + argument + "]";
        }
        SCOPED_TRACE("arguments:" + line);
        const TCommandLine commandLine(c.arguments);
        EXPECT_EQ(commandLine.GetAction(), c.action);
        // The third field is the project file only for kRun and the problem only for kUsageError;
        // help and version check no text.
        if (c.action == TAction::kRun) {
            EXPECT_EQ(commandLine.GetProjectFile(), c.projectFile);
        }
        if (c.action == TAction::kUsageError) {
            EXPECT_EQ(commandLine.GetProblem(), c.projectFile);
        }
    }
}

// Each of --json, --plot and --report sets only its own flag. Options also go with the default
// project file, as --plot alone shows.
TEST(TCommandLineTest, RecordsTheOptionsOfARun) {
    struct TOptionsCase {
        std::vector<std::string> arguments;
        bool json;
        bool plot;
        bool report;
    };
    for (const TOptionsCase& c :
         {TOptionsCase{{"site.nam"}, false, false, false},
          TOptionsCase{{"--json", "site.nam"}, true, false, false},
          TOptionsCase{{"--plot"}, false, true, false},
          TOptionsCase{{"--report", "site.nam"}, false, false, true},
          TOptionsCase{{"--plot", "--report", "--json", "--", "site.nam"}, true, true, true}}) {
        const TCommandLine commandLine(c.arguments);
        ASSERT_EQ(commandLine.GetAction(), TAction::kRun);
        EXPECT_EQ(commandLine.GetOptions().fJsonReport, c.json);
        EXPECT_EQ(commandLine.GetOptions().fPlot, c.plot);
        EXPECT_EQ(commandLine.GetOptions().fHtmlReport, c.report);
    }
}

// --threads gives the thread count; without it KELVO_THREADS does, when set and not empty.
TEST(TCommandLineTest, RecordsTheOptionsOfARunFromTables) {
    // Values follow either as the next word or after '='. The frame name is kept in lower case, so
    // RS2K becomes rs2k. The UTF-8 title is stored as Latin-1, so its two-byte sequence becomes
    // one byte.
    const TCommandLine run({"--new", "pts/new.csv", "--old", "old.txt", "--tolerance=0.025",
                            "--fixed-scale", "--frame", "RS2K", "--title", "C\xC3\xB4te 2026",
                            "--decimals", "3", "--output", "out/site"});
    ASSERT_EQ(run.GetAction(), TAction::kRun) << run.GetProblem();
    const TTableOptions& tables = run.GetOptions().fTables;
    EXPECT_EQ(tables.fNew, "pts/new.csv");
    EXPECT_EQ(tables.fOld, "old.txt");
    EXPECT_EQ(tables.fTolerance, 0.025);
    EXPECT_TRUE(tables.fScaleFixed);
    EXPECT_EQ(tables.fFrame, "rs2k");
    // The listings' Latin-1.
    EXPECT_EQ(tables.fTitle, "C\xF4te 2026");
    EXPECT_EQ(tables.fDecimals, 3);
    EXPECT_EQ(tables.fOutput, "out/site");
    // Neither --crs-new nor --crs-old is given, so no coordinate systems are recorded.
    EXPECT_FALSE(tables.HasCrs());
}

// The second constructor argument is the KELVO_THREADS value, with nullptr when it is unset. Unset
// or empty leaves the thread count at 0, and --threads takes precedence over the variable. A value
// that is not a whole number from 1 to 1024 is a usage error, with the variable named in the
// problem.
TEST(TCommandLineTest, TakesTheThreadCountFromTheOptionOrTheEnvironment) {
    struct TThreadsCase {
        std::vector<std::string> arguments;
        const char* variable;
        std::size_t threads; // 0 with a usage error: the problem below
        std::string problem;
    };
    const std::vector<TThreadsCase> cases = {
        {{"site.nam"}, nullptr, 0, ""},
        {{"site.nam"}, "", 0, ""},
        {{"site.nam"}, "3", 3, ""},
        {{"--threads", "1", "site.nam"}, "3", 1, ""},
        {{"site.nam"}, "many", 0, "KELVO_THREADS must be a whole number from 1 to 1024"},
        {{"site.nam"}, "0", 0, "KELVO_THREADS must be a whole number from 1 to 1024"},
    };
    for (const TThreadsCase& c : cases) {
        SCOPED_TRACE(c.variable == nullptr ? "(not set)" : c.variable);
        const TCommandLine commandLine(c.arguments, c.variable);
        if (c.problem.empty()) {
            ASSERT_EQ(commandLine.GetAction(), TAction::kRun);
            EXPECT_EQ(commandLine.GetOptions().fThreads, c.threads);
        } else {
            ASSERT_EQ(commandLine.GetAction(), TAction::kUsageError);
            EXPECT_EQ(commandLine.GetProblem(), c.problem);
        }
    }
}

TEST(TCommandLineTest, RecordsThePrecisionAndTheTestSettings) {
    const TCommandLine defaults(std::vector<std::string>{});
    EXPECT_EQ(defaults.GetOptions().fSigmaNew, "");
    EXPECT_EQ(defaults.GetOptions().fAlpha, 0.001);
    EXPECT_EQ(defaults.GetOptions().fPower, 0.80);
    EXPECT_EQ(defaults.GetOptions().fConfidence, 0.95);
    // Every value form, the next word or after '=', is kept. The sigma values stay as the text
    // given, such as "5,10" for plan and height.
    const TCommandLine given({"--sigma-new", "5,10", "--sigma-old=15", "--sigmas", "s.txt",
                              "--alpha=0.01", "--power", "0.9", "--confidence", "0.99",
                              "site.nam"});
    ASSERT_EQ(given.GetAction(), TAction::kRun);
    const TRunOptions& options = given.GetOptions();
    EXPECT_EQ(options.fSigmaNew, "5,10");
    EXPECT_EQ(options.fSigmaOld, "15");
    EXPECT_EQ(options.fSigmaFile, "s.txt");
    EXPECT_EQ(options.fAlpha, 0.01);
    EXPECT_EQ(options.fPower, 0.9);
    EXPECT_EQ(options.fConfidence, 0.99);
}

// The tests' settings are checked against the domain the tests can compute in: values that
// pass "between 0 and 1" but have no quantile or no non-centrality in double precision end
// the run before it starts, with the range they must be in.
TEST(TCommandLineTest, RefusesTestSettingsOutsideTheirDomain) {
    // Alpha must lie from 1e-12 to 0.5. Power must be above the alpha in effect and below 1, and
    // the message quotes that alpha, the default 0.001 when --alpha is absent. The order does not
    // matter: --alpha given after --power still sets the bound, as the last case shows.
    const std::string alphaRange = "option '--alpha' takes a number from 1e-12 to 0.5, not '";
    const std::string powerRange =
        "option '--power' takes a number above the test's level --alpha (";
    const struct {
        std::vector<std::string> arguments;
        std::string problem; // empty: accepted
    } cases[] = {
        {{"--alpha", "1e-12", "--power", "0.5"}, ""},
        {{"--alpha", "0.5", "--power", "0.9999999"}, ""},
        {{"--alpha", "0.999"}, alphaRange + "0.999'"},
        {{"--alpha", "1e-20"}, alphaRange + "1e-20'"},
        {{"--power", "1e-300"}, powerRange + "0.001) and below 1, not '1e-300'"},
        {{"--power", "0.001"}, powerRange + "0.001) and below 1, not '0.001'"},
        {{"--power", "0.3", "--alpha", "0.4"}, powerRange + "0.4) and below 1, not '0.3'"},
    };
    for (const auto& c : cases) {
        // The option's value, the second argument, names the case.
        SCOPED_TRACE(c.arguments[1]);
        const TCommandLine commandLine(c.arguments);
        if (c.problem.empty()) {
            EXPECT_EQ(commandLine.GetAction(), TAction::kRun) << commandLine.GetProblem();
        } else {
            EXPECT_EQ(commandLine.GetAction(), TAction::kUsageError);
            EXPECT_EQ(commandLine.GetProblem(), c.problem);
        }
    }
}

// The argc/argv form skips argv[0], the program name.
TEST(TCommandLineTest, TakesTheArgumentsAfterTheProgramName) {
    const char* argv[] = {"kelvo", "site.nam", nullptr};
    const TCommandLine commandLine(2, argv);
    EXPECT_EQ(commandLine.GetAction(), TAction::kRun);
    EXPECT_EQ(commandLine.GetProjectFile(), "site.nam");
}

// The usage text must name the default project file, the result extensions, the code for a failed
// computation and the readme, and end with a line end. The version line is the program name and
// KELVO_VERSION.
TEST(TCommandLineTest, UsageNamesTheFilesTheExitCodesAndTheReadme) {
    const std::string usage = TCommandLine::Usage();
    for (const char* part :
         {"Usage: kelvo [--json] [--plot] [--report] [options] [--] [PROJECT_FILE]",
          "c:\\temp\\file.nam", ".KLV", ".PUN", ".COO", "6 computation failed", "README.md"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(usage.back(), '\n');
    EXPECT_EQ(TCommandLine::Version(), std::string("kelvo ") + KELVO_VERSION + "\n");
}

} // namespace
} // namespace kelvo
