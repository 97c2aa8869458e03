#include "tcommandline.h"

#include <utility>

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
    const auto fail = [this](std::string problem) {
        fAction = TAction::kUsageError;
        fProblem = std::move(problem);
    };
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && !argument.empty() && argument[0] == '-') {
            if (argument == "--help" || argument == "--version") {
                if (arguments.size() == 1) {
                    fAction = argument == "--help" ? TAction::kHelp : TAction::kVersion;
                } else {
                    fail("'" + argument + "' must be used alone");
                }
                return;
            }
            bool* const option = argument == "--json"   ? &fOptions.fJsonReport
                                 : argument == "--plot" ? &fOptions.fPlot
                                                        : nullptr;
            if (option == nullptr) {
                fail("unknown option '" + argument + "'");
                return;
            }
            if (haveProjectFile) {
                fail("option '" + argument + "' after the project file");
                return;
            }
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
}

std::string TCommandLine::Usage() {
    return "Usage: kelvo [--json] [--plot] [--] [PROJECT_FILE]\n"
           "       kelvo --help | --version\n"
           "Estimates the 3D similarity transformation between two coordinate systems from\n"
           "common points. PROJECT_FILE (default: the file c:\\temp\\file.nam in the current\n"
           "directory) names the active file (points in the new system) and the passive file\n"
           "(points in the old system). Writes the results listing (.KLV), the punch file\n"
           "(.PUN) and the coordinates file (.COO) beside the active file.\n"
           "  --json  also write the quality report (.json) beside them\n"
           "  --plot  also write the residual plot (.svg) beside them\n"
           "Exit codes: 0 done, 1-4 missing or faulty inputs, 5 a result file not written,\n"
           "6 computation failed (error report in the .KLV), 64 wrong command line.\n"
           "See README.md for the file formats.\n";
}

std::string TCommandLine::Version() {
    return std::string("kelvo ") + KELVO_VERSION + "\n";
}

} // namespace kelvo
