#ifndef KELVO_NUMERIC_TAREALVALUE_H
#define KELVO_NUMERIC_TAREALVALUE_H

#include "numeric/tanumericvalue.h"

namespace kelvo {

// A real number with the defined flag: the common part of TScalar, TDouble, TLength and
// TAngle. A default value is 0.0 and undefined; a value made from a real is defined.
// Values are plain copyable objects.
template <class TValue> class TARealValue : public TANumericValue {
public:
    virtual ~TARealValue() = default;

    // Exact comparisons of the stored reals: no tolerance, flags ignored.
    virtual bool Equals(const TValue& other) const { return fValue == other.GetValue(); }
    virtual bool LessThan(const TValue& other) const { return fValue < other.GetValue(); }

protected:
    TARealValue() = default;
    explicit TARealValue(double value) : TANumericValue(1), fValue(value) {}
    TARealValue(const TARealValue&) = default;

    // Copies the real, then the source's flag; self-assignment is ignored.
    TARealValue& operator=(const TARealValue& other) {
        if (this != &other) {
            fValue = other.fValue;
            SetDefined(other.IsDefined());
        }
        return *this;
    }

    double GetValue() const { return fValue; }

    // Stores the real and marks the value defined.
    void SetValue(double value) {
        fValue = value;
        MarkDefined();
    }

    double fValue = 0.0;
};

// Sum and difference of two values of one class: computed only when both are defined with
// the same flag; otherwise the result is 0.0 and undefined.
template <class TValue, class Op>
TValue CombineDefined(const TValue& left, const TValue& right, Op op) {
    TValue result;
    const int common = left.CommonDefinition(right);
    if (common != 0) {
        op(result);
    }
    result.SetDefined(common);
    return result;
}

} // namespace kelvo

#endif
