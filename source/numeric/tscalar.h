#ifndef KELVO_NUMERIC_TSCALAR_H
#define KELVO_NUMERIC_TSCALAR_H

#include "numeric/tarealvalue.h"

namespace kelvo {

// A dimensionless real with the defined flag, with a sum.
class TScalar : public TARealValue<TScalar> {
public:
    TScalar() = default;
    explicit TScalar(double value) : TARealValue(value) {}
    TScalar(const TScalar&) = default;
    TScalar& operator=(const TScalar&) = default;

    using TARealValue::GetValue;
    using TARealValue::SetValue;

    // Undefined (0.0) unless both operands are defined.
    TScalar operator+(const TScalar& other) const;
    TScalar& operator+=(const TScalar& other);
};

} // namespace kelvo

#endif
