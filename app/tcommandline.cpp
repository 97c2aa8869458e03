#include "tcommandline.h"

#include <cstdlib>
#include <utility>

namespace kelvo {

const char* const TCommandLine::kDefaultProjectFile = "c:\\temp\\file.nam";

const char* const TCommandLine::kThreadsVariable = "KELVO_THREADS";

TCommandLine::TCommandLine(const std::vector<std::string>& arguments, const char* threadsVariable) {
    Parse(arguments, threadsVariable);
}

TCommandLine::TCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    Parse(arguments, std::getenv(kThreadsVariable));
}

bool TCommandLine::ParseThreadCount(const std::string& text, std::size_t& count) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    count = static_cast<std::size_t>(std::stoul(text));
    return count >= 1 && count <= kMaxThreads;
}

void TCommandLine::Parse(const std::vector<std::string>& arguments, const char* threadsVariable) {
    bool optionsEnded = false;
    bool haveProjectFile = false;
    const auto fail = [this](std::string problem) {
        fAction = TAction::kUsageError;
        fProblem = std::move(problem);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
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
            if (argument == "--threads") {
                if (haveProjectFile) {
                    fail("option '" + argument + "' after the project file");
                    return;
                }
                if (fOptions.fThreads != 0) {
                    fail("option '--threads' given twice");
                    return;
                }
                if (i + 1 == arguments.size() ||
                    !ParseThreadCount(arguments[i + 1], fOptions.fThreads)) {
                    fail("option '--threads' needs a whole number from 1 to " +
                         std::to_string(kMaxThreads));
                    return;
                }
                ++i;
                continue;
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
    if (fOptions.fThreads == 0 && threadsVariable != nullptr && *threadsVariable != '\0' &&
        !ParseThreadCount(threadsVariable, fOptions.fThreads)) {
        fail(std::string(kThreadsVariable) + " must be a whole number from 1 to " +
             std::to_string(kMaxThreads));
    }
}

std::string TCommandLine::Usage() {
    return "Usage: kelvo [--json] [--plot] [--threads N] [--] [PROJECT_FILE]\n"
           "       kelvo --help | --version\n"
           "Estimates the 3D similarity transformation between two coordinate systems from\n"
           "common points. PROJECT_FILE (default: the file c:\\temp\\file.nam in the current\n"
           "directory) names the active file (points in the new system) and the passive file\n"
           "(points in the old system). Writes the results listing (.KLV), the punch file\n"
           "(.PUN) and the coordinates file (.COO) beside the active file.\n"
           "  --json  also write the quality report (.json) beside them\n"
           "  --plot  also write the residual plot (.svg) beside them\n"
           "  --threads N  use at most N threads (1: none besides the main one; default: the\n"
           "          hardware's, or the environment variable KELVO_THREADS)\n"
           "Exit codes: 0 done, 1-4 missing or faulty inputs, 5 a result file not written,\n"
           "6 computation failed (error report in the .KLV), 64 wrong command line.\n"
           "See README.md for the file formats.\n";
}

std::string TCommandLine::Version() {
    return std::string("kelvo ") + KELVO_VERSION + "\n";
}

} // namespace kelvo
