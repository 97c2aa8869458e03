/*
 * Takes the program from its command line to an exit code. Main answers help, version and usage
 * errors itself; otherwise it wraps RunCaught, which builds the application and turns any escaping
 * exception into one message and kAbortedRunCode. Run fills the project from two point tables or
 * from a project file, then sets up precision, computes, writes the results and maps each failure
 * to a code. Both input paths keep one order: name the result files, check them against the
 * inputs, clean up interrupted runs, and only then read the inputs. The project carries the error
 * text and warnings between these steps.
 */
#include "tapplication.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <utility>
#include <vector>

#include "estimation/thypothesistests.h"
#include "input/tfilecheck.h"
#include "registry/trefsystemfactory.h"
#include "results/toutputfile.h"
#include "results/tpendingfiles.h"
#include "results/tresultset.h"
#include "tcommandline.h"
#include "tconcurrenttasks.h"
#include "tconsoletext.h"
#include "tproject.h"
#include "ttablerun.h"

namespace kelvo {

namespace {

// The number of characters of a project file line that are kept.
constexpr std::size_t kMaxProjectLine = 256;

// One line of the project file (see TApplication).
std::string ReadProjectLine(std::FILE* file) {
    // A line that starts at the end of the file gives the text "end of file", so a short project
    // file still yields four names to check.
    int c = std::getc(file);
    if (c == EOF) {
        return "end of file";
    }
    std::string line;
    while (c != EOF && c != '\n') {
        // A carriage return followed by a line feed ends the line. A lone carriage return is kept
        // as a character, and the byte after it is pushed back to be read next. "ab\r\ncd" gives
        // "ab", while "a\rb" stays "a\rb".
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n') {
                break;
            }
            if (next != EOF) {
                std::ungetc(next, file);
            }
        }
        // Characters past the 256th are still read so that the next call starts on the next line;
        // they are just not kept.
        if (line.size() < kMaxProjectLine) {
            line += static_cast<char>(c);
        }
        c = std::getc(file);
    }
    return line;
}

TFileLocation LocationOf(const std::string& name) {
    TFileLocation location;
    location.SetName(name);
    return location;
}

} // namespace

int TApplication::Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const TCommandLine commandLine(argc, argv);
    // Only kRun goes on. The other actions return without touching the thread limit or any file.
    switch (commandLine.GetAction()) {
    case TCommandLine::TAction::kHelp:
        out << TCommandLine::Usage();
        return 0;
    case TCommandLine::TAction::kVersion:
        out << TCommandLine::Version();
        return 0;
    case TCommandLine::TAction::kUsageError:
        err << "kelvo: " << commandLine.GetProblem() << "\n" << TCommandLine::Usage();
        return TCommandLine::kUsageErrorCode;
    case TCommandLine::TAction::kRun:
        break;
    }

    // The braces bound the signal scope and the thread limit, so both end before the final flush.
    int result = 0;
    {
        // SIGINT, SIGTERM and SIGHUP remove the run's temporary files and end it with 128 + the
        // signal's number.
        const TPendingFiles::TSignalScope signals;
        // The thread limit holds for this run (a process may run the entry more than once).
        const std::size_t previousLimit = TConcurrentTasks::ThreadLimit();
        // RunCaught lets no exception out, so the restore below is reached after every run.
        TConcurrentTasks::SetThreadLimit(commandLine.GetOptions().fThreads);
        out << "Kelvo is starting.....\n";
        result = RunCaught(commandLine, out, err);
        out << "Kelvo Completed.....\n";
        TConcurrentTasks::SetThreadLimit(previousLimit);
    }
    out.flush();
    return result;
}

int TApplication::RunCaught(const TCommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::string what;
    try {
        TApplication application(commandLine.GetProjectFile(), out, err, commandLine.GetOptions());
        return application.Run();
    } catch (const std::bad_alloc&) {
        what = "out of memory";
    } catch (const std::exception& exception) {
        what = exception.what();
    } catch (const char* text) {
        // A thrown null string falls back to the generic text instead of streaming a null pointer.
        what = text != nullptr ? text : "an unexpected error";
    } catch (...) {
        what = "an unexpected error";
    }
    // The run's objects are gone with the stack, its temporary files with them (TOutputFile),
    // so the memory they took is free again for the message.
    err << "kelvo: the run cannot go on: " << TConsoleText::Escaped(what) << "; "
        << (TPendingFiles::SetReplaced()
                ? "the result files are this run's, written before"
                : "its temporary files were removed and the earlier result files are as they "
                  "were")
        << "\n";
    // TPendingFiles::SetReplaced chooses the message above: true when this run's result files had
    // already replaced the earlier ones.
    return kAbortedRunCode;
}

TApplication::TApplication(std::string projectFileName, std::ostream& out, std::ostream& err,
                           TRunOptions options)
    : fProjectFileName(std::move(projectFileName)), fOut(out), fErr(err), fOptions(options) {}

TApplication::~TApplication() {
    fProject.reset();
    TRefSystemFactory::DestroyInstance();
}

int TApplication::Run() {
    try {
        // A project that cannot be allocated gives 2 before anything is read or printed.
        fProject = std::make_unique<TProject>();
    } catch (const std::bad_alloc&) {
        return 2;
    }

    int result =
        fOptions.fTables.IsGiven() ? RunTables() : RunProject(LocationOf(fProjectFileName));
    // Control bytes of names go to the terminal escaped (the listing keeps them as read).
    const auto console = [](const std::string& text) { return TConsoleText::Escaped(text, true); };
    // Precision is set up only when the inputs were read with code 0. A failure here gives 1, and
    // the computation is skipped.
    if (result == 0 &&
        !fProject->SetUpPrecision(fOptions.fSigmaNew, fOptions.fSigmaOld, fOptions.fSigmaFile)) {
        result = 1;
    }
    // Computing needs both result 0 and an empty error text. Otherwise the error text goes to the
    // message stream and the code found so far stands.
    if (fProject->GetErrorText().empty() && result == 0) {
        fProject->SetTestSettings(TestSettings());
        fProject->Compute();
        // When writing fails the code is 5, even if the computation also failed.
        if (!fProject->WriteResults()) {
            fErr << console(fProject->GetOutputErrorText());
            // The computation's messages would otherwise be lost with the error report.
            fOut << console(fProject->GetErrorText());
            result = 5;
        } else {
            // Error text after a successful write means the computation failed and the listing
            // holds its error report, hence 6.
            if (!fProject->GetErrorText().empty()) {
                // The listing holds the error report; the console must not look like success.
                fErr << console(fProject->GetErrorText());
                result = 6;
            }
        }
    } else {
        fOut << console(fProject->GetErrorText());
    }
    // A signal that came while the result files were being replaced did not end the run. It only
    // becomes a warning, and the exit code stays.
    if (TPendingFiles::LateSignal() != 0) {
        const int signal = TPendingFiles::LateSignal();
        fProject->GetWarnings().Add(
            "late-signal", std::string(signal == SIGINT    ? "SIGINT"
                                       : signal == SIGTERM ? "SIGTERM"
                                                           : "SIGHUP") +
                               " came while the result files were replaced: the new set is "
                               "complete, and the run ended as it would have");
    }
    // The warnings, including those from recovery, go to the error stream on every path that
    // created the project.
    fProject->GetWarnings().Print(fErr);
    return result;
}

TTestSettings TApplication::TestSettings() const {
    TTestSettings settings;
    settings.fAlpha = fOptions.fAlpha;
    settings.fPower = fOptions.fPower;
    settings.fConfidence = fOptions.fConfidence;
    settings.fAprioriVariance = fOptions.fAprioriVariance;
    return settings;
}

bool TApplication::CleanUpAfterInterruptedRuns(const std::string& activeName) {
    // Recovery works on the directory of the name given, which is where the result files will lie.
    const TResultSet::TRecovery recovery =
        TResultSet::Recover(TOutputFile::DirectoryOf(activeName));
    // The warnings are kept even when the folder is busy, so they are still printed at the end of
    // Run.
    for (const TWarning& warning : recovery.fWarnings) {
        fProject->GetWarnings().Add(warning.fCode, warning.fMessage);
    }
    if (recovery.fBusy) {
        fErr << "Error : " << TConsoleText::Escaped(recovery.fFailure) << "\n";
        return false;
    }
    return true;
}

int TApplication::RunTables() {
    TTableRun tables(*fProject, fOptions.fTables);
    // FindInputs reports its own problems on the error stream; the run then ends with 1.
    if (!tables.FindInputs(fErr)) {
        return 1;
    }
    const std::string stem = tables.ResultStem();
    // The result files are named first, so the collision check uses the same names the project
    // will write.
    SetResultFiles(stem);
    const std::string collisions = OutputCollisions(
        stem, {{"new table", fOptions.fTables.fNew}, {"old table", fOptions.fTables.fOld}});
    if (!collisions.empty()) {
        fProject->SetErrorText(fProject->GetErrorText() + collisions);
        return 1;
    }
    // The listing's name takes the place of the active file, so the clean-up looks in the folder
    // of the result files.
    if (!CleanUpAfterInterruptedRuns(stem + "KLV")) {
        // Another run is replacing the result files in this folder.
        return 5;
    }
    return tables.Read();
}

int TApplication::RunProject(const TFileLocation& projectFile) {
    // Run normally creates the project; this covers a direct call of RunProject.
    if (!fProject) {
        fProject = std::make_unique<TProject>();
    }
    TProject& project = *fProject;
    project.SetProjectFile(projectFile);

    const std::string projectName = projectFile.GetFullName();
    std::FILE* const file = TFileCheck::OpenRegularFile(projectName);
    if (file == nullptr) {
        fErr << "kelvo: the project file \"" << TConsoleText::Escaped(projectName)
             << "\" cannot be read: " << TFileCheck::Refusal(projectName) << "\n";
        project.SetErrorText(project.GetErrorText() + "Invalid Project File\n");
        return 1;
    }
    // Exactly four lines are read; anything after the fourth line is ignored.
    std::string lines[4];
    for (std::string& line : lines) {
        line = ReadProjectLine(file);
    }
    std::fclose(file);

    // Each name is the name line, a dot and the extension line: "PTS" and "ACT" give "PTS.ACT". An
    // empty extension line still leaves the dot.
    const TFileLocation activeFile = LocationOf(lines[0] + "." + lines[1]);
    const TFileLocation passiveFile = LocationOf(lines[2] + "." + lines[3]);
    bool inputsFound = true;
    // Both files are checked before returning, so one run reports every missing input.
    for (const auto& [what, location] :
         {std::make_pair("active", &activeFile), std::make_pair("passive", &passiveFile)}) {
        const std::string name = location->GetFullName();
        if (!TFileCheck::IsRegularFile(name)) {
            fErr << "kelvo: the " << what << " file \"" << TConsoleText::Escaped(name)
                 << "\" cannot be read: " << TFileCheck::Refusal(name) << "\n";
            inputsFound = false;
        }
    }
    if (!inputsFound) {
        project.SetErrorText(project.GetErrorText() +
                             "Invalid Active or Passive File specified in Project File\n");
        return 1;
    }

    const std::string activeName = activeFile.GetFullName();
    // The stem keeps the dot: "PTS.ACT" gives "PTS.", and the listing becomes "PTS.KLV".
    const std::string stem = OutputName(activeName, "");
    SetResultFiles(stem);
    const std::string collisions =
        OutputCollisions(stem, {{"active file", activeName},
                                {"passive file", passiveFile.GetFullName()},
                                {"project file", projectName}});
    if (!collisions.empty()) {
        project.SetErrorText(project.GetErrorText() + collisions);
        return 1;
    }
    if (!CleanUpAfterInterruptedRuns(activeName)) {
        // Another run is replacing the result files in this folder.
        return 5;
    }
    // The result of ReadInputs becomes the run's result.
    return project.ReadInputs(activeFile, passiveFile);
}

void TApplication::SetResultFiles(const std::string& stem) {
    TProject& project = *fProject;
    project.SetListingFile(LocationOf(stem + "KLV"));
    project.SetPunchFile(LocationOf(stem + "PUN"));
    project.SetCoordinatesFile(LocationOf(stem + "COO"));
    // These optional files follow the same option conditions as in OutputCollisions. The two lists
    // must agree, or an optional file would be written without being checked against the inputs.
    if (fOptions.fJsonReport) {
        project.SetReportFile(LocationOf(stem + "json"));
    }
    if (fOptions.fPlot) {
        project.SetPlotFile(LocationOf(stem + "svg"));
    }
    if (fOptions.fDistribution.fMethod != TResidualDistribution::TMethod::kNone) {
        project.SetDistribution(fOptions.fDistribution, LocationOf(stem + "CDR"));
    }
    if (fOptions.fHtmlReport) {
        project.SetHtmlReportFile(LocationOf(stem + "html"));
    }
}

std::string TApplication::OutputCollisions(
    const std::string& stem, const std::vector<std::pair<std::string, std::string>>& given) const {
    std::vector<std::string> outputs = {stem + "KLV", stem + "PUN", stem + "COO"};
    if (fOptions.fJsonReport) {
        outputs.push_back(stem + "json");
    }
    if (fOptions.fPlot) {
        outputs.push_back(stem + "svg");
    }
    if (fOptions.fDistribution.fMethod != TResidualDistribution::TMethod::kNone) {
        outputs.push_back(stem + "CDR");
    }
    if (fOptions.fHtmlReport) {
        outputs.push_back(stem + "html");
    }
    std::vector<std::pair<std::string, std::string>> inputs = given;
    // The sigma file comes from the options rather than from the caller's list, so it is added
    // here.
    if (!fOptions.fSigmaFile.empty()) {
        inputs.emplace_back("sigma file", fOptions.fSigmaFile);
    }
    std::string messages;
    for (const std::string& output : outputs) {
        // The break keeps one line per result file, even when that file matches several inputs,
        // such as a project file that is also the active file.
        for (const auto& [what, input] : inputs) {
            if (TFileCheck::IsSameFile(output, input)) {
                messages += "The result file \"" + output + "\" is the " + what + " \"" + input +
                            "\": give the input file another name\n";
                break;
            }
        }
    }
    return messages;
}

std::string TApplication::OutputName(const std::string& activeFullName,
                                     const std::string& extension) {
    const std::size_t size = activeFullName.size();
    // Exactly three characters are dropped, whatever the extension's length. "PTS.ACT" gives
    // "PTS.", "a.b" gives just the extension, and "ab" stays whole.
    return (size >= 3 ? activeFullName.substr(0, size - 3) : activeFullName) + extension;
}

} // namespace kelvo
