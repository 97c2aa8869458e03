#ifndef KELVO_TWARNINGLIST_H
#define KELVO_TWARNINGLIST_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvo {

// One warning of a run: something the user should know that neither stops the run nor
// changes a result file or the exit code.
struct TWarning {
    // A short stable key for programs reading the report, for instance "duplicate".
    std::string fCode;
    // The text for the user, one line, without the "Warning : " prefix and without a line
    // feed.
    std::string fMessage;
};

// The warnings of one run, in the order they arose: every part of the program adds to the
// run's one list (reading, estimation, result files). The program prints them to standard
// error, one line each ("Warning : " and the message), when the run ends; the quality report
// lists them with their codes.
class TWarningList {
public:
    // The prefix of every warning line on standard error.
    static constexpr const char* kPrefix = "Warning : ";

    void Add(std::string code, std::string message) {
        // One warning is one line on standard error: a line feed inside would split it.
        for (char& c : message) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        fWarnings.push_back(TWarning{std::move(code), std::move(message)});
    }
    void Clear() { fWarnings.clear(); }
    // Drops the warnings after the first `count`.
    void KeepFirst(std::size_t count) {
        if (count < fWarnings.size()) {
            fWarnings.resize(count);
        }
    }

    const std::vector<TWarning>& Get() const { return fWarnings; }
    bool IsEmpty() const { return fWarnings.empty(); }

    // Writes each warning as kPrefix, its message and a line feed.
    void Print(std::ostream& err) const {
        for (const TWarning& warning : fWarnings) {
            err << kPrefix << warning.fMessage << '\n';
        }
    }

private:
    std::vector<TWarning> fWarnings;
};

} // namespace kelvo

#endif
