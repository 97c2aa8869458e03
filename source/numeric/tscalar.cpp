/*
 * Adds two scalars through CombineDefined, which decides the defined flag of the sum, and +=
 * reuses that sum.
 */
#include "numeric/tscalar.h"

namespace kelvo {

TScalar TScalar::operator+(const TScalar& other) const {
    return CombineDefined(*this, other,
                          [&](TScalar& r) { r.SetValue(GetValue() + other.GetValue()); });
}

TScalar& TScalar::operator+=(const TScalar& other) {
    *this = *this + other;
    return *this;
}

} // namespace kelvo
