#ifndef KELVO_TESTS_APP_TMAINRUN_H
#define KELVO_TESTS_APP_TMAINRUN_H

#include <sstream>
#include <string>
#include <vector>

#include "tapplication.h"

namespace kelvo {
namespace testing {

// What a run of the program's entry (TApplication::Main) in this process gave.
struct TMainRun {
    int result;
    std::string out;
    std::string err;
};

// Runs the program's entry with these arguments after the program's name.
inline TMainRun RunMain(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"kelvo"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    std::ostringstream out;
    std::ostringstream err;
    const int result = TApplication::Main(static_cast<int>(argv.size()) - 1, argv.data(), out, err);
    return {result, out.str(), err.str()};
}

// The lines of a text, each without its line feed.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace testing
} // namespace kelvo

#endif
