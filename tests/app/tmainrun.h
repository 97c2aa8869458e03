#ifndef KELVO_TESTS_APP_TMAINRUN_H
#define KELVO_TESTS_APP_TMAINRUN_H

#include <sstream>
#include <string>
#include <vector>

#include "tapplication.h"

namespace kelvo {
namespace testing {

// What the program's entry gave: exit code, standard output and standard error.
struct TMainRun {
    int result;
    std::string out;
    std::string err;
};

// TApplication::Main with these arguments after the program's name.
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

} // namespace testing
} // namespace kelvo

#endif
