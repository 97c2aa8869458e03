/*
 * Scans a file byte by byte for the first of an ascending list of line numbers whose text holds a
 * ";" or a comma with a digit on each side, and builds the hint that names that line. A file that
 * cannot be opened gives 0, the same as no match.
 */
#include "input/tseparatorcheck.h"

#include <cstdio>

namespace kelvo {

const char* const TSeparatorCheck::kWarningCode = "separator";

namespace {

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::int64_t TSeparatorCheck::FirstLineWithSeparators(const std::string& path,
                                                      const std::vector<std::int64_t>& lines) {
    std::FILE* const file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    // Character by character, so that a line of any length takes no memory.
    std::int64_t number = 1;
    auto wanted = lines.begin();
    bool found = false;
    bool digitBefore = false;
    bool commaAfterDigit = false;
    std::int64_t result = 0;
    // Stops at the first match or once every wanted line has been passed.
    while (wanted != lines.end() && result == 0) {
        // Skips wanted numbers below the current line, so repeated numbers in the list do no harm.
        while (wanted != lines.end() && *wanted < number) {
            ++wanted;
        }
        const int c = std::getc(file);
        if (c == '\n' || c == EOF) {
            // The test runs at the line's end, so a last line without a line feed is still judged
            // at EOF.
            if (wanted != lines.end() && *wanted == number && found) {
                result = number;
            }
            if (c == EOF) {
                break;
            }
            ++number;
            found = digitBefore = commaAfterDigit = false;
            continue;
        }
        // The bytes of lines that are not wanted are read only to count line feeds.
        if (wanted == lines.end() || *wanted != number) {
            continue;
        }
        // For "1,5", the '1' sets digitBefore, the ',' sets commaAfterDigit and the '5' sets
        // found; "a,5" and "1, 5" do not match.
        found = found || c == ';' || (commaAfterDigit && IsDigit(c));
        commaAfterDigit = c == ',' && digitBefore;
        digitBefore = IsDigit(c);
    }
    std::fclose(file);
    return result;
}

std::string TSeparatorCheck::Warning(const std::string& what, std::int64_t line) {
    return "the lines of the " + what + " that cannot be read hold \";\" or a decimal comma " +
           "(the first on line " + std::to_string(line) +
           "): fields must be separated by blanks; a decimal comma is not read";
}

} // namespace kelvo
