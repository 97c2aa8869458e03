#include "numeric/decimalrounding.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kelvo {

double RoundToDecimals(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0) {
        return value;
    }
    // Room for the sign, the 309 integer digits of the largest double, the point and the
    // decimals.
    std::string text(static_cast<std::size_t>(decimals) + 320, '\0');
    char* const first = text.data();
    const auto written =
        std::to_chars(first, first + text.size(), value, std::chars_format::fixed, decimals);
    double rounded = value;
    std::from_chars(first, written.ptr, rounded);
    return rounded;
}

} // namespace kelvo
