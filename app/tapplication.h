#ifndef KELVO_APP_TAPPLICATION_H
#define KELVO_APP_TAPPLICATION_H

#include <iosfwd>
#include <memory>
#include <string>

#include "projectframework/streamformatters/tfilelocation.h"
#include "tcommandline.h"

namespace kelvo {

class TProject;

// The program: one run of one project.
//
// Run creates the project, reads the project file (RunProject) and then either computes and
// writes the results or prints the error text. With the option --plot, once the results (or
// the computation's error report) are written, it also writes the residual plot
// (TResidualPlot) beside them: the listing's name with the extension "svg". Its result is the
// exit code:
//   0 inputs read without any message (the results, or the computation's error report, are
//     in the results listing);
//   1 project file missing; active or passive file missing; messages reading the passive
//     file;
//   2 passive file parameters not defined; the project could not be created;
//   3 messages reading the active file;
//   4 active file parameters not defined;
//   5 a result file (the plot included) could not be created, written or renamed into place
//     (reported on the error stream with the file's name and the reason).
//
// The project file has four lines: the active file's name without extension, its
// extension, then the same for the passive file. A line ends at a line feed (a carriage
// return before it belongs to the line end) or at the end of the file; its first 256
// characters are kept and the rest of a longer line is dropped; a line that starts at the
// end of the file reads "end of file". Names are taken as they are, relative names relative
// to the current directory. A file "exists" when a file that is not a directory has its
// name; a project file that exists but cannot be opened counts as missing.
//
// The output files lie beside the active file: its full name without the last three
// characters (nothing is dropped from a name shorter than that), followed by "KLV", "PUN"
// and "COO".
//
// Destroying the application deletes the project and releases the reference-system
// registry.
class TApplication {
public:
    // The entry of the program: parses the command line (TCommandLine); prints the usage or
    // the version, or the usage and the problem on the error stream for a wrong command line
    // (exit code 64); otherwise prints "Kelvo is starting.....", runs the project file and
    // prints "Kelvo Completed....." (in every case), and returns the run's result.
    static int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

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
    // Project File" added to the error text when a file is missing. Creates the project when
    // Run has not.
    int RunProject(const TFileLocation& projectFile);

    // The project of the run; null before Run.
    TProject* GetProject() { return fProject.get(); }

    // The full name of a result file beside the active file: the name without its last three
    // characters, then the extension.
    static std::string OutputName(const std::string& activeFullName, const std::string& extension);

private:
    std::string fProjectFileName;
    std::ostream& fOut;
    std::ostream& fErr;
    TRunOptions fOptions;
    std::unique_ptr<TProject> fProject;
};

} // namespace kelvo

#endif
