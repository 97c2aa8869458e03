#ifndef KELVO_NUMERIC_TDOUBLE_H
#define KELVO_NUMERIC_TDOUBLE_H

#include "numeric/tarealvalue.h"

namespace kelvo {

// A dimensionless real that is defined or not, without arithmetic of its own: the scale of
// an enlargement, the factor of vector and matrix products, the result of a dot product.
class TDouble : public TARealValue<TDouble> {
public:
    TDouble() = default;
    explicit TDouble(double value) : TARealValue(value) {}
    TDouble(const TDouble&) = default;
    TDouble& operator=(const TDouble&) = default;

    using TARealValue::GetValue;
    using TARealValue::SetValue;
};

} // namespace kelvo

#endif
