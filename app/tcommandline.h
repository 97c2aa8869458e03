#ifndef KELVO_APP_TCOMMANDLINE_H
#define KELVO_APP_TCOMMANDLINE_H

#include <cstddef>
#include <string>
#include <vector>

#include "estimation/tresidualdistribution.h"
#include "ttableoptions.h"

namespace kelvo {

// What a run writes besides the three result files.
struct TRunOptions {
    // --json: the quality report (the listing's name with the extension "json").
    bool fJsonReport = false;
    // --plot: the residual plot (the listing's name with the extension "svg").
    bool fPlot = false;
    // --report: the report for people (the listing's name with the extension "html").
    bool fHtmlReport = false;
    // --sigma-new, --sigma-old PLAN[,HEIGHT]: the texts as given (TSigmaFile::ParseDefault
    // accepted them); empty when not given. --sigmas FILE: the sigma file, or empty.
    std::string fSigmaNew;
    std::string fSigmaOld;
    std::string fSigmaFile;
    // --alpha, --power, --confidence: the hypothesis tests' settings, each in (0, 1); alpha
    // from 1e-12 to 0.5 and the power above it (TCommandLine::PowerFits).
    double fAlpha = 0.001;
    double fPower = 0.80;
    double fConfidence = 0.95;
    // --apriori-variance: the precision of transformed points with sigma0^2 = 1 instead of
    // the estimated one; needs an a-priori precision (--sigma-new, --sigma-old or --sigmas).
    bool fAprioriVariance = false;
    // --distribute idw[:K] | multiquadric[:C]: the residuals of the common points distributed
    // onto the carried points, written to the distributed coordinates file (.CDR).
    TResidualDistribution::TSettings fDistribution;
    // --threads N: the most threads the run uses at once, the calling thread included (1: no
    // worker thread); 0, the default, leaves the program's choice (the hardware's threads).
    // The results are the same for every N.
    std::size_t fThreads = 0;
    // --new, --old and the options of a run from two point tables instead of a project file.
    TTableOptions fTables;
};

// The program's command line:
//   kelvo [OPTIONS] [--] [PROJECT_FILE]
//                          runs the project file, by default "c:\temp\file.nam" (a file of
//                          that literal name in the current directory); "--" ends the
//                          options, for a name that starts with "-"
//   kelvo [OPTIONS] --new NEW --old OLD --tolerance T ...
//                          runs two point tables instead of a project file (TTableOptions)
//   kelvo --help           prints the usage to standard output
//   kelvo --version        prints the version to standard output
// OPTIONS are --json, --plot, --report and --apriori-variance, and the options with a value, given
// as
// "--name VALUE" or "--name=VALUE": --sigma-new, --sigma-old (PLAN[,HEIGHT] in millimetres),
// --sigmas FILE, --alpha, --power, --confidence (numbers in (0, 1); --alpha from 1e-12 to
// 0.5, --power above --alpha), --distribute METHOD,
// --threads N (a whole
// number from 1 to kMaxThreads) (TRunOptions), in any order, each at most once, before the
// project file. Anything else (another option, an option after the project file, a missing
// or wrong value, a second project file) is a usage error. Without --threads, the
// environment variable KELVO_THREADS gives the count when it is set and not empty (the
// argc/argv constructor reads it).
class TCommandLine {
public:
    enum class TAction { kRun, kHelp, kVersion, kUsageError };

    // The largest thread count accepted.
    static constexpr std::size_t kMaxThreads = 1024;
    // The environment variable that gives the thread count when --threads does not.
    static const char* const kThreadsVariable;

    // The exit code of a usage error (EX_USAGE of sysexits).
    static constexpr int kUsageErrorCode = 64;
    // The range of --alpha.
    static constexpr double kLeastAlpha = 1e-12;
    static constexpr double kGreatestAlpha = 0.5;
    // The project file read when the command line names none.
    static const char* const kDefaultProjectFile;

    // Parses the arguments after the program's name; `threadsVariable` is the value of
    // KELVO_THREADS (null when it is not set).
    explicit TCommandLine(const std::vector<std::string>& arguments,
                          const char* threadsVariable = nullptr);
    // Parses argv[1] to argv[argc - 1], and KELVO_THREADS.
    TCommandLine(int argc, const char* const* argv);

    TAction GetAction() const { return fAction; }
    // The project file to run (kRun only).
    const std::string& GetProjectFile() const { return fProjectFile; }
    // The options of the run (kRun only).
    const TRunOptions& GetOptions() const { return fOptions; }
    // What was wrong (kUsageError only), for instance "unknown option '-x'".
    const std::string& GetProblem() const { return fProblem; }

    // A few lines: the command forms, what the program reads and writes, the exit codes and
    // where to read more. Ends with a line feed.
    static std::string Usage();
    // "kelvo " and the version, with a line feed.
    static std::string Version();

private:
    void Parse(const std::vector<std::string>& arguments, const char* threadsVariable);
    // A thread count from 1 to kMaxThreads written as a whole number; false otherwise.
    static bool ParseThreadCount(const std::string& text, std::size_t& count);
    static bool IsValueOption(const std::string& name);
    // Whether the power is above alpha and below 1, and the tests can find the
    // non-centrality of that power (THypothesisTests::NonCentrality).
    static bool PowerFits(double alpha, double power);
    // Sets the option from its value; the problem, or empty when the value was right.
    std::string SetValueOption(const std::string& name, const std::string& value);

    TAction fAction = TAction::kRun;
    std::string fProjectFile = kDefaultProjectFile;
    TRunOptions fOptions;
    std::string fProblem;
};

} // namespace kelvo

#endif
