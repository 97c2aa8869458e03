#ifndef KELVO_TESTS_APP_REPORT_NAMEINK_H
#define KELVO_TESTS_APP_REPORT_NAMEINK_H

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kelvo {
namespace testing {

// The box a point's name takes when drawn, from the metrics of DejaVu Sans, the sans-serif
// face rsvg-convert finds on the build machines (fc-match sans-serif), read from the font
// file's hmtx and glyf tables, 2048 units an em:
// - advance widths: digits 1303, A 1401, D 1577, F 1178, K 1343, N 1532, P 1235, R 1423,
//   T 1251, blank and full stop 651, parentheses 799, m 1995;
// - heights: capitals and digits rise to at most 1520 (the 0), parentheses from -270 to 1554.
// Millimetres of paper, y downwards; the box runs from the pen's start to its end, from the
// top of a parenthesis to its foot.
struct TInk {
    double left;
    double top;
    double right;
    double bottom;

    bool Overlaps(const TInk& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// The ink of a name (ASCII, of the characters above) in this font size (mm) at its anchor
// point: x is its left end, middle or right end ("start", "middle", "end"), y its baseline.
inline TInk NameInk(double x, double y, const std::string& anchor, const std::string& name,
                    double fontSize) {
    static const std::map<char, double> kAdvance = {
        {'0', 1303}, {'1', 1303}, {'2', 1303}, {'3', 1303}, {'4', 1303}, {'5', 1303},
        {'6', 1303}, {'7', 1303}, {'8', 1303}, {'9', 1303}, {'A', 1401}, {'D', 1577},
        {'F', 1178}, {'K', 1343}, {'N', 1532}, {'P', 1235}, {'R', 1423}, {'T', 1251},
        {' ', 651},  {'.', 651},  {'(', 799},  {')', 799},  {'m', 1995}};
    double width = 0.0;
    for (const char c : name) {
        const auto advance = kAdvance.find(c);
        EXPECT_TRUE(advance != kAdvance.end()) << "no width for '" << c << "' in " << name;
        width += advance == kAdvance.end() ? 0.0 : advance->second / 2048.0 * fontSize;
    }
    const double left = anchor == "middle" ? x - 0.5 * width : anchor == "end" ? x - width : x;
    return {left, y - 1554.0 / 2048.0 * fontSize, left + width, y + 270.0 / 2048.0 * fontSize};
}

} // namespace testing
} // namespace kelvo

#endif
