#ifndef KELVO_APP_TAPPLICATION_H
#define KELVO_APP_TAPPLICATION_H

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "estimation/thypothesistests.h"
#include "projectframework/streamformatters/tfilelocation.h"
#include "tcommandline.h"

namespace kelvo {

class TProject;

// The program: one run of one project.
//
// Run creates the project, reads the project file (RunProject) and then either computes and
// writes the results or prints the error text. With the results (or the computation's error
// report), the option --json writes the quality report (TQualityReport) and --plot the
// residual plot (TResidualPlot) and --report the report for people (THtmlReport) beside them,
// as part of the same set of result files (TResultSet): the listing's name with the extension
// "json", "svg" or "html". Before it reads the inputs, a run finishes or undoes the commits of
// result files that interrupted runs left in the active file's directory and removes their
// temporary files, with a warning each (TResultSet::Recover). Its result is the exit code:
//   0 the results are in the three result files;
//   1 project file missing; active or passive file missing or not a regular file; a result
//     file named like an input file; messages reading the passive file; a malformed sigma
//     file or a common point without new-system precision (TProject::SetUpPrecision);
//   2 passive file parameters not defined; the project could not be created;
//   3 messages reading the active file;
//   4 active file parameters not defined;
//   5 a result file (the report and the plot included) could not be created, written or
//     renamed into place (reported on the error stream with the file's name and the reason;
//     the computation's messages, if any, go to the message stream), or another run held the
//     lock of the folder's result files longer than the run waits (TFolderLock), before it
//     read the inputs or when it would replace its files: nothing was changed;
//   6 the computation failed (too few pairs left, no convergence, singular equations, a
//     point that cannot be carried into the computation's frame or into the new system): the
//     results listing holds the error report, and its error text goes to the error stream
//     too; older punch and coordinates files stay and a warning names them;
//   70 the run could not go on (Main): out of memory or another exception; the message on
//     the error stream names it, and its temporary files were removed.
// Texts of the inputs go to the streams with their control bytes escaped (TConsoleText).
//
// The project file has four lines: the active file's name without extension, its
// extension, then the same for the passive file. A line ends at a line feed (a carriage
// return before it belongs to the line end) or at the end of the file; its first 256
// characters are kept and the rest of a longer line is dropped; a line that starts at the
// end of the file reads "end of file". Names are taken as they are, relative names relative
// to the current directory. The project, active and passive files must be regular files
// (or links to one): a directory, device, FIFO or socket counts as missing, and so does a
// project file that cannot be opened.
//
// The output files lie beside the active file: its full name without the last three
// characters (nothing is dropped from a name shorter than that), followed by "KLV", "PUN"
// and "COO" (and "json", "svg", "html" for the options --json, --plot, --report). A result file
// that is the active, passive, project or sigma file (the same file after following links) stops
// the run before anything is read or written: one line per such file names both, exit code 1.
//
// With --new and --old (TTableOptions) two point tables stand for the project file and its
// input files (TTableRun): the result files are named after the new table (or --output), the
// same checks and clean-up come first, and the table run's problems give the exit codes 3 (the
// new table) and 1 (the old table, a coordinate reference system, a point that does not
// convert).
//
// Destroying the application deletes the project and releases the reference-system
// registry.
class TApplication {
public:
    // The entry of the program: parses the command line (TCommandLine); prints the usage or
    // the version, or the usage and the problem on the error stream for a wrong command line
    // (exit code 64); otherwise prints "Kelvo is starting.....", runs the project file and
    // prints "Kelvo Completed....." (in every case), and returns the run's result. No
    // exception leaves it: one that ends the run (out of memory) gives a line on the error
    // stream and kAbortedRunCode.
    static int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

    // The exit code of a run that an exception ended (EX_SOFTWARE of sysexits).
    static constexpr int kAbortedRunCode = 70;

    // A run of the project file of this name with these options; messages go to out, output
    // file failures and the run's warnings (TWarningList, printed when the run ends) to err.
    TApplication(std::string projectFileName, std::ostream& out, std::ostream& err,
                 TRunOptions options = TRunOptions());
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    virtual ~TApplication();

    // The run; returns the exit code.
    virtual int Run();
    // Reads the project file, checks that the active and passive files exist, derives the
    // output names and reads the inputs (TProject::ReadInputs, whose result it returns).
    // Returns 1 with "Invalid Project File" or "Invalid Active or Passive File specified in
    // Project File" added to the error text when a file is missing or not a regular file, or
    // with a line per result file that is one of the input files. Creates the project when
    // Run has not.
    int RunProject(const TFileLocation& projectFile);

    // The project of the run; null before Run.
    TProject* GetProject() { return fProject.get(); }

    // The full name of a result file beside the active file: the name without its last three
    // characters, then the extension.
    static std::string OutputName(const std::string& activeFullName, const std::string& extension);

private:
    // Runs the project of the command line, catching every exception (see Main).
    static int RunCaught(const TCommandLine& commandLine, std::ostream& out, std::ostream& err);
    // Finishes or undoes what interrupted runs left in the directory of the active file
    // (TResultSet::Recover), with a warning each. False, with the message on the error
    // stream, when another run held the folder's lock all the time it waited.
    bool CleanUpAfterInterruptedRuns(const std::string& activeName);
    // The settings of the hypothesis tests from the options.
    TTestSettings TestSettings() const;

    // The run from two point tables (--new, --old: TTableRun) in place of RunProject: the
    // inputs found, the result files named and checked against them, the interrupted runs
    // cleaned up, the tables read; its result as RunProject's (0, 1, 5 when another run
    // replaces the result files, or 3 for the new table).
    int RunTables();
    // Sets the project's result files (with the options' files): stem + "KLV" and so on.
    void SetResultFiles(const std::string& stem);
    // For each result file of the run (stem + extension, with the options' files) that is one
    // of the inputs given (what they are and their names) or the sigma file: "The result file
    // \"<name>\" is the active file \"<name>\": give the input file another name" and a line
    // feed. Empty when none is.
    std::string
    OutputCollisions(const std::string& stem,
                     const std::vector<std::pair<std::string, std::string>>& given) const;

    std::string fProjectFileName;
    std::ostream& fOut;
    std::ostream& fErr;
    TRunOptions fOptions;
    std::unique_ptr<TProject> fProject;
};

} // namespace kelvo

#endif
