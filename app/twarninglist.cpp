#include "twarninglist.h"

#include <ostream>
#include <utility>

namespace kelvo {

const char* const TWarningList::kPrefix = "Warning : ";

void TWarningList::Add(std::string code, std::string message) {
    // One warning is one line on standard error: a line feed inside would split it.
    for (char& c : message) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    fWarnings.push_back(TWarning{std::move(code), std::move(message)});
}

void TWarningList::Print(std::ostream& err) const {
    for (const TWarning& warning : fWarnings) {
        err << kPrefix << warning.fMessage << '\n';
    }
}

} // namespace kelvo
