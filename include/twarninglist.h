#ifndef KELVO_TWARNINGLIST_H
#define KELVO_TWARNINGLIST_H

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tconsoletext.h"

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
// error, one line each ("Warning : " and the message, control bytes escaped), when the run
// ends; the quality report and the report for people list them with their codes.
//
// Of each code the first kMaxOfACode warnings are kept; the others are only counted, in one
// warning of the same code that follows them ("... and 1,999,980 more warnings of this kind
// (duplicate)"), so that a file of two million duplicate names costs the memory of a few
// dozen warnings and the reports stay readable.
class TWarningList {
public:
    // The prefix of every warning line on standard error.
    static constexpr const char* kPrefix = "Warning : ";
    // The warnings of one code that are kept.
    static constexpr std::size_t kMaxOfACode = 20;

    void Add(std::string code, std::string message) {
        TCount& count = fCounts[code];
        if (count.fKept >= kMaxOfACode) {
            if (count.fOmitted++ == 0) {
                count.fSummary = fWarnings.size();
                fWarnings.push_back(TWarning{code, std::string()});
            }
            // Kept up to date here, so that reading the list changes nothing (the reports
            // read it on several threads at once).
            fWarnings[count.fSummary].fMessage = Summary(code, count.fOmitted);
            return;
        }
        ++count.fKept;
        // One warning is one line on standard error: a line feed inside would split it.
        for (char& c : message) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        fWarnings.push_back(TWarning{std::move(code), std::move(message)});
    }
    void Clear() {
        fWarnings.clear();
        fCounts.clear();
    }
    // Drops the warnings after the first `count` (and what was counted of their codes).
    void KeepFirst(std::size_t count) {
        if (count >= fWarnings.size()) {
            return;
        }
        std::vector<TWarning> kept(std::make_move_iterator(fWarnings.begin()),
                                   std::make_move_iterator(fWarnings.begin() + count));
        const std::map<std::string, TCount> counts = std::move(fCounts);
        Clear();
        for (TWarning& warning : kept) {
            const auto counted = counts.find(warning.fCode);
            if (counted != counts.end() && counted->second.fOmitted > 0 &&
                counted->second.fSummary == fWarnings.size()) {
                // The summary of its code: it stays, with what it counted.
                TCount& count = fCounts[warning.fCode];
                count.fOmitted = counted->second.fOmitted;
                count.fSummary = fWarnings.size();
                fWarnings.push_back(std::move(warning));
                continue;
            }
            Add(std::move(warning.fCode), std::move(warning.fMessage));
        }
    }

    const std::vector<TWarning>& Get() const { return fWarnings; }
    bool IsEmpty() const { return fWarnings.empty(); }

    // Writes each warning as kPrefix, its message and a line feed, its control bytes
    // escaped (TConsoleText).
    void Print(std::ostream& err) const {
        for (const TWarning& warning : Get()) {
            err << kPrefix << TConsoleText::Escaped(warning.fMessage) << '\n';
        }
    }

private:
    struct TCount {
        std::size_t fKept = 0;
        std::size_t fOmitted = 0;
        // The place of the summary of the omitted ones in the list.
        std::size_t fSummary = 0;
    };

    // "... and 1,234 more warnings of this kind (code)".
    static std::string Summary(const std::string& code, std::size_t omitted) {
        std::string digits = std::to_string(omitted);
        for (std::size_t at = digits.size(); at > 3; at -= 3) {
            digits.insert(at - 3, ",");
        }
        return "... and " + digits + (omitted == 1 ? " more warning" : " more warnings") +
               " of this kind (" + code + ")";
    }

    std::vector<TWarning> fWarnings;
    std::map<std::string, TCount> fCounts;
};

} // namespace kelvo

#endif
