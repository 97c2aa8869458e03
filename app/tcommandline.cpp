/*
 * Turns the program's arguments into an action (run, help, version or usage error), a project file
 * and the run options. Parse walks the arguments once: "--" ends the options, --help and --version
 * must stand alone, value options take "=VALUE" or the next argument, flags set booleans, and the
 * first other argument is the project file. The first problem stops the walk through fail, which
 * sets kUsageError and the message. After the walk come the checks that span several options: the
 * table options, --apriori-variance against the sigmas, --power against --alpha, and the thread
 * count from the environment.
 */
#include "tcommandline.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <utility>

#include "estimation/thypothesistests.h"
#include "input/tsigmafile.h"

namespace kelvo {

const char* const TCommandLine::kDefaultProjectFile = "c:\\temp\\file.nam";

const char* const TCommandLine::kThreadsVariable = "KELVO_THREADS";

TCommandLine::TCommandLine(const std::vector<std::string>& arguments, const char* threadsVariable) {
    Parse(arguments, threadsVariable);
}

// argv[0] is skipped; a null entry becomes an empty string, which Parse takes as a project file
// name, not an option.
TCommandLine::TCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    // getenv gives null when the variable is unset, which Parse treats like an empty value.
    Parse(arguments, std::getenv(kThreadsVariable));
}

bool TCommandLine::ParseThreadCount(const std::string& text, std::size_t& count) {
    // At most four digits keeps the value at or below 9999, so stoul cannot overflow or throw;
    // "+5", "-1" and " 5" are refused, "0012" gives 12.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // The count is written before the range test, so "2000" still overwrites it while the call
    // answers false (1024 is the limit).
    count = static_cast<std::size_t>(std::stoul(text));
    return count >= 1 && count <= kMaxThreads;
}

void TCommandLine::Parse(const std::vector<std::string>& arguments, const char* threadsVariable) {
    bool optionsEnded = false;
    bool haveProjectFile = false;
    // Every use is followed by a return or by the end of Parse, so only the first problem found is
    // reported.
    const auto fail = [this](std::string problem) {
        fAction = TAction::kUsageError;
        fProblem = std::move(problem);
    };
    // Names of the value options seen so far, for the "given twice" check; flags are checked
    // through their own booleans instead.
    std::set<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--" every argument, including "-x" or a second "--", is treated as a project file
        // name.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" also lands here and, matching no option, is an unknown option.
        if (!optionsEnded && !argument.empty() && argument[0] == '-') {
            if (argument == "--help" || argument == "--version") {
                // "kelvo --help" gives kHelp, while "kelvo --json --help" is a usage error;
                // "--help" after "--" is a file name.
                if (arguments.size() == 1) {
                    fAction = argument == "--help" ? TAction::kHelp : TAction::kVersion;
                } else {
                    fail("'" + argument + "' must be used alone");
                }
                return;
            }
            // The name ends at the first '=': "--alpha=0.01" gives "--alpha"; "--json=1" gives
            // "--json", which is no value option and then fails as an unknown option because the
            // flags are compared whole.
            const std::string name = argument.substr(0, argument.find('='));
            if (IsValueOption(name) || TTableOptions::IsValueOption(name)) {
                if (haveProjectFile) {
                    fail("option '" + name + "' after the project file");
                    return;
                }
                std::string value;
                // "--alpha=" gives an empty value, left for SetValueOption to refuse; without '='
                // the next argument is taken even when it starts with "-", so "--sigmas --json"
                // names the file "--json".
                if (name.size() < argument.size()) {
                    value = argument.substr(name.size() + 1);
                } else if (++i < arguments.size()) {
                    value = arguments[i];
                } else {
                    fail("option '" + name + "' needs a value");
                    return;
                }
                // The duplicate check comes after the value is taken, so "--alpha 0.1 --alpha"
                // reports the missing value first.
                if (!given.insert(name).second) {
                    fail("option '" + name + "' given twice");
                    return;
                }
                const std::string problem = SetValueOption(name, value);
                if (!problem.empty()) {
                    fail(problem);
                    return;
                }
                continue;
            }
            // Every argument that TTableOptions::IsFlag accepts sets the same field,
            // fTables.fScaleFixed.
            bool* const option = argument == "--json"               ? &fOptions.fJsonReport
                                 : argument == "--plot"             ? &fOptions.fPlot
                                 : argument == "--report"           ? &fOptions.fHtmlReport
                                 : argument == "--apriori-variance" ? &fOptions.fAprioriVariance
                                 : TTableOptions::IsFlag(argument)  ? &fOptions.fTables.fScaleFixed
                                                                    : nullptr;
            if (option == nullptr) {
                fail("unknown option '" + argument + "'");
                return;
            }
            if (haveProjectFile) {
                fail("option '" + argument + "' after the project file");
                return;
            }
            // A flag whose boolean is already true counts as given twice.
            if (*option) {
                fail("option '" + argument + "' given twice");
                return;
            }
            *option = true;
            continue;
        }
        if (haveProjectFile) {
            fail("more than one project file given");
            return;
        }
        fProjectFile = argument;
        haveProjectFile = true;
    }
    // Checked after the walk because the table options are judged together and depend on whether a
    // project file was given.
    const std::string tables = fOptions.fTables.Check(haveProjectFile);
    if (!tables.empty()) {
        fail(tables);
        return;
    }
    if (fOptions.fAprioriVariance && fOptions.fSigmaNew.empty() && fOptions.fSigmaOld.empty() &&
        fOptions.fSigmaFile.empty()) {
        fail("option '--apriori-variance' needs an a-priori precision (--sigma-new, --sigma-old "
             "or --sigmas)");
        return;
    }
    // Checked on the final values, so --alpha and --power may come in either order; with the
    // defaults 0.001 and 0.80 the check passes.
    if (!PowerFits(fOptions.fAlpha, fOptions.fPower)) {
        char alpha[32];
        std::snprintf(alpha, sizeof alpha, "%g", fOptions.fAlpha);
        char power[32];
        std::snprintf(power, sizeof power, "%g", fOptions.fPower);
        fail(std::string("option '--power' takes a number above the test's level --alpha (") +
             alpha + ") and below 1, not '" + power + "'");
        return;
    }
    // fThreads is still 0 only when --threads was absent, since --threads accepts nothing below 1;
    // an empty variable counts as unset, and "abc" is a usage error naming the variable.
    if (fOptions.fThreads == 0 && threadsVariable != nullptr && *threadsVariable != '\0' &&
        !ParseThreadCount(threadsVariable, fOptions.fThreads)) {
        fail(std::string(kThreadsVariable) + " must be a whole number from 1 to " +
             std::to_string(kMaxThreads));
    }
}

bool TCommandLine::PowerFits(double alpha, double power) {
    if (!(power > alpha && power < 1.0)) {
        // A test of level alpha finds nothing with a power below alpha: the minimal
        // detectable bias has no value.
        return false;
    }
    // The non-centrality of that power, as the tests will compute it: a power a rounding
    // above alpha has none either.
    try {
        // Any exception from the computation also counts as not fitting, so the combination
        // becomes a usage error instead of escaping from the constructor.
        return std::isfinite(THypothesisTests::NonCentrality(alpha, power, 3));
    } catch (const std::exception&) {
        return false;
    }
}

bool TCommandLine::IsValueOption(const std::string& name) {
    return name == "--sigma-new" || name == "--sigma-old" || name == "--sigmas" ||
           name == "--alpha" || name == "--power" || name == "--confidence" ||
           name == "--threads" || name == "--distribute";
}

// Table options are dispatched first; the rest are matched by name, and whatever remains falls
// through to the numeric options.
std::string TCommandLine::SetValueOption(const std::string& name, const std::string& value) {
    if (TTableOptions::IsValueOption(name)) {
        return fOptions.fTables.Set(name, value);
    }
    if (name == "--threads") {
        std::size_t count = 0;
        if (!ParseThreadCount(value, count)) {
            return "option '--threads' needs a whole number from 1 to " +
                   std::to_string(kMaxThreads);
        }
        fOptions.fThreads = count;
        return "";
    }
    if (name == "--distribute") {
        if (!TResidualDistribution::Parse(value, fOptions.fDistribution)) {
            return "option '--distribute' takes idw[:K] (K > 0) or multiquadric[:C] (C >= 0, "
                   "metres), not '" +
                   value + "'";
        }
        return "";
    }
    if (name == "--sigmas") {
        fOptions.fSigmaFile = value;
        // The name is stored even when empty, but the returned problem then ends the parse.
        return value.empty() ? "option '--sigmas' needs a file name" : "";
    }
    if (name == "--sigma-new" || name == "--sigma-old") {
        double plan = 0.0;
        double height = 0.0;
        // ParseDefault only validates here: the parsed numbers are dropped and the text is kept as
        // given.
        if (!TSigmaFile::ParseDefault(value, plan, height)) {
            return "option '" + name + "' takes PLAN[,HEIGHT] in millimetres, not '" + value + "'";
        }
        (name == "--sigma-new" ? fOptions.fSigmaNew : fOptions.fSigmaOld) = value;
        return "";
    }
    // Only --alpha, --power and --confidence reach this point, by IsValueOption's list.
    double number = 0.0;
    const char* const end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // from_chars must consume the whole text and accepts no leading '+' or spaces: "0.5x" stops
    // early, "1" is out of range, and "nan" parses but fails the comparison.
    if (error != std::errc() || stop != end || !(number > 0.0 && number < 1.0)) {
        return "option '" + name + "' takes a number between 0 and 1, not '" + value + "'";
    }
    if (name == "--alpha" && !(number >= kLeastAlpha && number <= kGreatestAlpha)) {
        // Beyond these the quantiles at 1 - alpha are not to be had in double precision
        // (1 - 1e-17 is 1), and a test that errs more often than not tests nothing.
        return "option '--alpha' takes a number from 1e-12 to 0.5, not '" + value + "'";
    }
    (name == "--alpha"   ? fOptions.fAlpha
     : name == "--power" ? fOptions.fPower
                         : fOptions.fConfidence) = number;
    return "";
}

std::string TCommandLine::Usage() {
    return std::string(
               "Usage: kelvo [--json] [--plot] [--report] [options] [--] [PROJECT_FILE]\n") +
           TTableOptions::Usage() +
           "       kelvo --help | --version\n"
           "Estimates the 3D similarity transformation between two coordinate systems from\n"
           "common points. PROJECT_FILE (default: the file c:\\temp\\file.nam in the current\n"
           "directory) names the active file (points in the new system) and the passive file\n"
           "(points in the old system). Writes the results listing (.KLV), the punch file\n"
           "(.PUN) and the coordinates file (.COO) beside the active file. --new and --old\n"
           "give the points as tables (CSV, a header row naming the columns) instead, in the\n"
           "frame of --frame or in coordinate reference systems that PROJ knows (--crs-new,\n"
           "--crs-old: EPSG:4937, a PROJ string, a WKT file).\n"
           "  --json  also write the quality report (.json) beside them\n"
           "  --plot  also write the residual plot (.svg) beside them\n"
           "  --report  also write the report for people (.html, with the plot) beside them\n"
           "  --threads N  use at most N threads (1: none besides the main one; default: the\n"
           "          hardware's, or the environment variable KELVO_THREADS)\n"
           "  --sigma-new PLAN[,HEIGHT], --sigma-old PLAN[,HEIGHT]  a-priori standard\n"
           "          deviations (mm) of the new and old coordinates; --sigmas FILE per point\n"
           "  --alpha A, --power P, --confidence C  the tests' settings (0.001, 0.80, 0.95;\n"
           "          A from 1e-12 to 0.5, P above A)\n"
           "  --apriori-variance  the precision of transformed points with sigma0 = 1\n"
           "  --distribute idw[:K] | multiquadric[:C]  distribute the common points'\n"
           "          residuals onto the carried points, into the .CDR file\n"
           "Exit codes: 0 done, 1-4 missing or faulty inputs, 5 a result file not written,\n"
           "6 computation failed (error report in the .KLV), 64 wrong command line,\n"
           "70 the run could not go on (out of memory).\n"
           "See README.md for the file formats.\n";
}

std::string TCommandLine::Version() {
    return std::string("kelvo ") + KELVO_VERSION + "\n";
}

} // namespace kelvo
