/*
 * Sums and differences go through CombineDefined and need matching flags; scaling keeps the
 * operand's flag.
 */
#include "numeric/tlength.h"

namespace kelvo {

TLength TLength::operator+(const TLength& other) const {
    return CombineDefined(*this, other,
                          [&](TLength& r) { r.SetValue(GetValue() + other.GetValue()); });
}

TLength TLength::operator-(const TLength& other) const {
    return CombineDefined(*this, other,
                          [&](TLength& r) { r.SetValue(GetValue() - other.GetValue()); });
}

TLength TLength::operator*(double factor) const {
    TLength result;
    if (IsDefined() != 0) {
        result.SetValue(GetValue() * factor);
    }
    // SetValue has just marked 1, so a flag such as 2 is restored here.
    result.SetDefined(IsDefined());
    return result;
}

TLength operator*(double factor, const TLength& length) {
    return length * factor;
}

} // namespace kelvo
