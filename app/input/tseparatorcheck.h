#ifndef KELVO_APP_INPUT_TSEPARATORCHECK_H
#define KELVO_APP_INPUT_TSEPARATORCHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

// Whether the records of an input file that could not be read look like the lines of a
// spreadsheet's CSV export: fields separated by ";" or ",", or numbers with a decimal comma
// ("1000,5"). The fields of a record are separated by blanks and a number stops at a comma,
// so such a record gives "No coordinates to read" or "The <y> coordinate is not valid" and
// "Too much information to read", which do not say why; the input reader adds one hint a
// file (code kWarningCode).
class TSeparatorCheck {
public:
    // The code of the hint.
    static const char* const kWarningCode;
    // The failing lines of a file that are looked at: the first ones are enough to tell.
    static constexpr std::size_t kLinesLooked = 1000;

    // The first of these lines of the file (numbered from 1, in ascending order) that holds a
    // ";" or a comma between two digits; 0 when none does or the file cannot be read. Reads
    // the file up to that line, in memory that does not grow with the lines' length.
    static std::int64_t FirstLineWithSeparators(const std::string& path,
                                                const std::vector<std::int64_t>& lines);

    // The hint for the file that `what` names ("active file") whose failing lines hold
    // separators, the first on this line.
    static std::string Warning(const std::string& what, std::int64_t line);
};

} // namespace kelvo

#endif
