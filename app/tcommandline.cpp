#include "tcommandline.h"

namespace kelvo {

const char* const TCommandLine::kDefaultProjectFile = "c:\\temp\\file.nam";

TCommandLine::TCommandLine(const std::vector<std::string>& arguments) {
    Parse(arguments);
}

TCommandLine::TCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    Parse(arguments);
}

void TCommandLine::Parse(const std::vector<std::string>& arguments) {
    bool optionsEnded = false;
    bool haveProjectFile = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && !argument.empty() && argument[0] == '-') {
            const bool known = argument == "--help" || argument == "--version";
            if (known && arguments.size() == 1) {
                fAction = argument == "--help" ? TAction::kHelp : TAction::kVersion;
                return;
            }
            fAction = TAction::kUsageError;
            fProblem = known ? "'" + argument + "' must be used alone"
                             : "unknown option '" + argument + "'";
            return;
        }
        if (haveProjectFile) {
            fAction = TAction::kUsageError;
            fProblem = "more than one project file given";
            return;
        }
        fProjectFile = argument;
        haveProjectFile = true;
    }
}

std::string TCommandLine::Usage() {
    return "Usage: kelvo [PROJECT_FILE]\n"
           "       kelvo --help | --version\n"
           "\n"
           "Estimates the 3D similarity (Helmert) transformation between an old and a new\n"
           "coordinate system from common points, rejects outliers and carries the other\n"
           "points into the new system.\n"
           "\n"
           "Reads PROJECT_FILE (by default the file named c:\\temp\\file.nam in the current\n"
           "directory), whose four lines name the active file (points in the new system) and\n"
           "the passive file (points in the old system): each as its name without extension,\n"
           "then its extension. Writes the results listing (.KLV), the punch file (.PUN) and\n"
           "the coordinates file (.COO) beside the active file.\n"
           "\n"
           "Exit codes: 0 inputs read (results or the computation's error report are in the\n"
           ".KLV file), 1 to 4 missing or faulty inputs, 5 an output file not written,\n"
           "64 wrong command line. See README.md for the file formats.\n";
}

std::string TCommandLine::Version() {
    return std::string("kelvo ") + KELVO_VERSION + "\n";
}

} // namespace kelvo
