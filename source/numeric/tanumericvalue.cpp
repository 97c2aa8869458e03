/*
 * Combines two operands' flags into one and marks a value defined after a store, keeping any
 * non-zero flag it already holds.
 */
#include "numeric/tanumericvalue.h"

namespace kelvo {

int TANumericValue::CommonDefinition(const TVNumericValue& other) const {
    const int otherFlag = other.IsDefined();
    return (fDefined != 0 && otherFlag != 0 && fDefined == otherFlag) ? fDefined : 0;
}

void TANumericValue::MarkDefined() {
    if (IsUndefined()) {
        fDefined = 1;
    }
}

} // namespace kelvo
