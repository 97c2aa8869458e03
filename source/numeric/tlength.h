#ifndef KELVO_NUMERIC_TLENGTH_H
#define KELVO_NUMERIC_TLENGTH_H

#include "numeric/tarealvalue.h"

namespace kelvo {

// A length in metres with the defined flag.
class TLength : public TARealValue<TLength> {
public:
    TLength() = default;
    explicit TLength(double metres) : TARealValue(metres) {}
    TLength(const TLength&) = default;
    TLength& operator=(const TLength&) = default;

    using TARealValue::GetValue;
    using TARealValue::SetValue;

    // Undefined (0.0) unless both operands are defined.
    TLength operator+(const TLength& other) const;
    TLength operator-(const TLength& other) const;
    // An undefined length stays 0.0 and undefined.
    TLength operator*(double factor) const;
};

TLength operator*(double factor, const TLength& length);

} // namespace kelvo

#endif
