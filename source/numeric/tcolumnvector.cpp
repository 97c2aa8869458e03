/*
 * Column-vector arithmetic over a std::vector of reals: each binary operation first asks
 * CommonDefinition for the shared flag, then compares sizes, and fills its default (empty,
 * undefined) result only when both checks pass. Assignment copies into the target's existing
 * storage instead of resizing it, so a vector must be sized before it receives a value. The
 * in-place operators go through that assignment, so a vector whose sum or difference fails ends up
 * empty.
 */
#include "numeric/tcolumnvector.h"

#include "numeric/tmatrix.h"

#include <cassert>
#include <cstddef>

namespace kelvo {

namespace {

// Negative counts become 0, so a negative size never turns into a huge size_t.
std::size_t CountOf(int n) {
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

} // namespace

// Only a negative n gives flag 0; n == 0 gives an empty vector that is still defined.
TColumnVector::TColumnVector(int n) : TANumericValue(n >= 0 ? 1 : 0), fData(CountOf(n), 0.0) {}

TColumnVector::TColumnVector(const TColumnVector& other)
    : TANumericValue(other), fData(other.fData) {}

void TColumnVector::Fill(double value) {
    for (double& element : fData) {
        element = value;
    }
}

TColumnVector& TColumnVector::operator=(const TColumnVector& other) {
    if (this == &other) {
        return *this;
    }
    const int n = GetSize();
    // For example, a 3-element target takes elements 0 to 2 of a 5-element source, while the same
    // target is emptied by a 2-element source.
    if (n != 0 && n <= other.GetSize()) {
        for (int i = 0; i < n; ++i) {
            fData[static_cast<std::size_t>(i)] = other.fData[static_cast<std::size_t>(i)];
        }
        SetDefined(other.IsDefined());
    } else {
        SetDefined(0);
        Resize(0);
    }
    return *this;
}

TColumnVector TColumnVector::operator+(const TColumnVector& other) const {
    TColumnVector result;
    const int common = CommonDefinition(other);
    if (common != 0 && GetSize() == other.GetSize()) {
        result.Resize(GetSize());
        for (std::size_t i = 0; i < fData.size(); ++i) {
            result.fData[i] = fData[i] + other.fData[i];
        }
        result.SetDefined(common);
    }
    return result;
}

TColumnVector& TColumnVector::operator+=(const TColumnVector& other) {
    *this = *this + other;
    return *this;
}

TColumnVector TColumnVector::operator-(const TColumnVector& other) const {
    TColumnVector result;
    const int common = CommonDefinition(other);
    if (common != 0 && GetSize() == other.GetSize()) {
        result.Resize(GetSize());
        for (std::size_t i = 0; i < fData.size(); ++i) {
            result.fData[i] = fData[i] - other.fData[i];
        }
        result.SetDefined(common);
    }
    return result;
}

TColumnVector& TColumnVector::operator-=(const TColumnVector& other) {
    *this = *this - other;
    return *this;
}

TDouble TColumnVector::Dot(const TColumnVector& other) const {
    TDouble result;
    const int common = CommonDefinition(other);
    // SetValue marks the result 1, so the common flag is written afterwards; a size mismatch with
    // matching flags still ends at 0.
    const bool computed = common != 0 && GetSize() == other.GetSize();
    if (computed) {
        double sum = 0.0;
        for (std::size_t i = 0; i < fData.size(); ++i) {
            sum = sum + fData[i] * other.fData[i];
        }
        result.SetValue(sum);
    }
    result.SetDefined(computed ? common : 0);
    return result;
}

TColumnVector TColumnVector::operator*(TDouble factor) const {
    TColumnVector result;
    // No size check is needed: the result takes this vector's size, and an undefined factor leaves
    // it empty.
    const int common = CommonDefinition(factor);
    if (common != 0) {
        result.Resize(GetSize());
        const double s = factor.GetValue();
        for (std::size_t i = 0; i < fData.size(); ++i) {
            result.fData[i] = s * fData[i];
        }
    }
    result.SetDefined(common);
    return result;
}

TColumnVector TColumnVector::operator*(double factor) const {
    // Sized up front, so an empty source gives an empty but defined result.
    TColumnVector result(GetSize());
    for (std::size_t i = 0; i < fData.size(); ++i) {
        result.fData[i] = factor * fData[i];
    }
    result.SetDefined(1);
    return result;
}

double TColumnVector::GetElement(int index) const {
    assert(index >= 0 && index < GetSize());
    return fData[static_cast<std::size_t>(index)];
}

double& TColumnVector::ElementRef(int index) {
    assert(index >= 0 && index < GetSize());
    return fData[static_cast<std::size_t>(index)];
}

// The size_t count is narrowed to int; sizes stay within int because every resize takes an int.
int TColumnVector::GetSize() const {
    return static_cast<int>(fData.size());
}

void TColumnVector::Resize(int n) {
    // Fresh storage: the old elements are not kept.
    std::vector<double>(CountOf(n), 0.0).swap(fData);
}

TMatrix TColumnVector::Transpose() const {
    TMatrix result;
    result.Resize(1, GetSize());
    if (IsDefined() != 0) {
        for (int i = 0; i < GetSize(); ++i) {
            result.ElementRef(0, i) = fData[static_cast<std::size_t>(i)];
        }
    }
    result.SetDefined(IsDefined());
    return result;
}

double* TColumnVector::GetData() {
    return fData.data();
}

} // namespace kelvo
