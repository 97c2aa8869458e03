#ifndef KELVO_NUMERIC_TCOLUMNVECTOR_H
#define KELVO_NUMERIC_TCOLUMNVECTOR_H

#include "numeric/tanumericvalue.h"
#include "numeric/tdouble.h"

#include <vector>

namespace kelvo {

class TMatrix;

// A dense real column vector of n elements with the defined flag, indices 0 ... n - 1: the
// misclosures, increments and residuals of the least-squares estimation.
//
// Definedness instead of failure: an operation with an undefined operand or with vectors of
// different sizes gives an undefined result (for sums, differences and the product with a
// TDouble: an empty one) and never throws. Vectors are copied by value and own their storage.
//
// Element access does not check the index: it must lie in [0, GetSize()).
class TColumnVector : public TANumericValue {
public:
    // Empty and undefined.
    TColumnVector() = default;
    // n zeros, defined. A negative n gives an empty, undefined vector.
    explicit TColumnVector(int n);
    // Copies size, elements and flag.
    TColumnVector(const TColumnVector& other);

    virtual ~TColumnVector() = default;

    // Every element takes the value; the flag is not touched.
    virtual void Fill(double value);

    // Never takes over the source's size. A target whose size is not 0 and not greater than
    // the source's receives the source's first n elements and its flag; any other target
    // becomes empty and undefined. Self-assignment leaves the vector alone.
    virtual TColumnVector& operator=(const TColumnVector& other);

    // Element-wise, when both are defined with the same flag and have the same size;
    // otherwise empty and undefined. The in-place forms assign the plain result to this.
    virtual TColumnVector operator+(const TColumnVector& other) const;
    virtual TColumnVector& operator+=(const TColumnVector& other);
    virtual TColumnVector operator-(const TColumnVector& other) const;
    virtual TColumnVector& operator-=(const TColumnVector& other);

    // Sum of this[i] * other[i], i rising from 0; undefined 0.0 under the same condition as
    // the sum.
    virtual TDouble Dot(const TColumnVector& other) const;
    // s * this[i] when both are defined with the same flag, otherwise empty and undefined.
    virtual TColumnVector operator*(TDouble factor) const;
    // factor * this[i]; the result is always defined, whatever this vector's flag.
    virtual TColumnVector operator*(double factor) const;

    virtual double GetElement(int index) const;
    virtual double& ElementRef(int index);

    virtual int GetSize() const;
    // n elements, all 0.0 (a negative n gives 0 elements); the flag is not touched.
    virtual void Resize(int n);

    // The 1 x n matrix whose row 0 holds this vector when it is defined (zeros otherwise),
    // with this vector's flag.
    virtual TMatrix Transpose() const;

    // The element storage, n contiguous reals (null for an empty vector).
    virtual double* GetData();
    const double* GetData() const { return fData.data(); }

private:
    std::vector<double> fData;
};

} // namespace kelvo

// Transpose returns a TMatrix: make it complete for every user of this header.
#include "numeric/tmatrix.h"

#endif
