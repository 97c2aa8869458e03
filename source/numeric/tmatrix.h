#ifndef KELVO_NUMERIC_TMATRIX_H
#define KELVO_NUMERIC_TMATRIX_H

#include "numeric/tanumericvalue.h"
#include "numeric/tcolumnvector.h"
#include "numeric/tdouble.h"

#include <string>
#include <vector>

namespace kelvo {

// A dense real matrix of rows x cols elements with the defined flag and a failure text: the
// design, weight and normal matrices of the least-squares estimation and the grid of the
// grid geoid. Storage is row-major: element (i, j) lies at GetData()[i * cols + j]; indices
// start at 0.
//
// Definedness instead of failure: an operation with an undefined operand or mismatched
// dimensions gives an undefined result of the stated shape (zeros) and never throws.
// Invalid dimensions give a 1 x 1 zero matrix, undefined, with the text "Invalid dimension".
// Solve and InvertInPlace append one line, ended by a line feed, to the failure text when
// the system cannot be solved.
//
// Singularity criterion of Solve, InvertInPlace and Inverse: a square n x n matrix counts
// as singular when its LU factorisation with partial pivoting has an exact zero pivot or
// when the estimated reciprocal condition number (1-norm) is below n * machine epsilon
// (about n * 2.2e-16). Below that bound the rounding error of the solution can exceed the
// solution itself, so no digit of it could be trusted. The criterion depends on scaling:
// rows or columns that differ by many orders of magnitude lower the estimate.
//
// Matrices are copied by value and own their storage. Assignment never takes over the
// source's dimensions (see operator=).
class TMatrix : public TANumericValue {
public:
    // 0 x 0, no storage, empty text, undefined.
    TMatrix() = default;
    // rows x cols zeros, defined, when both are greater than 0; otherwise a 1 x 1 zero
    // matrix, undefined, with the text "Invalid dimension".
    TMatrix(int rows, int cols);
    // Copies dimensions, elements, flag and failure text.
    TMatrix(const TMatrix& other);

    virtual ~TMatrix() = default;

    // Every element takes the value; the flag is not touched.
    virtual void Fill(const double& value);

    // Never takes over the source's dimensions. A target that is not 0 x 0 and has the
    // source's dimensions receives its elements, flag and failure text; any other target
    // becomes 0 x 0 and undefined and keeps its own text. Self-assignment leaves it alone.
    virtual TMatrix& operator=(const TMatrix& other);

    // Element-wise, shape of this matrix. Computed when both are defined with the same flag
    // and have the same dimensions; otherwise zeros, undefined. The in-place forms assign
    // the plain result to this.
    virtual TMatrix operator+(const TMatrix& other) const;
    virtual TMatrix& operator+=(const TMatrix& other);
    virtual TMatrix operator-(const TMatrix& other) const;
    virtual TMatrix& operator-=(const TMatrix& other);

    // this(i, j) * s when both are defined with the same flag, otherwise zeros, undefined.
    virtual TMatrix operator*(const TDouble& factor) const;
    // this(i, j) * f, always computed, with this matrix's flag.
    virtual TMatrix operator*(double factor) const;
    // A x: GetRows() elements. Computed when both are defined with the same flag and
    // GetCols() equals the vector's size; otherwise zeros, undefined.
    virtual TColumnVector operator*(const TColumnVector& vector) const;
    // A B: GetRows() x other.GetCols(). Computed when both are defined with the same flag
    // and GetCols() equals other.GetRows(); otherwise zeros, undefined.
    virtual TMatrix operator*(const TMatrix& other) const;
    // Assigns this * other to this: when other is not square, the dimensions no longer fit
    // and this becomes 0 x 0 and undefined.
    virtual TMatrix& operator*=(const TMatrix& other);

    // Positive infinity outside 0 <= row < rows, 0 <= col < cols.
    virtual double GetElement(int row, int col) const;
    // Outside the range the reference is to a scratch cell of this matrix (reading +infinity
    // at each call), so a write through it is lost.
    virtual double& ElementRef(int row, int col);

    // cols x rows with element (j, i) = this(i, j), this matrix's flag.
    virtual TMatrix Transpose() const;

    // x solving this * x = b. The solution has GetRows() elements and is defined (flag 1)
    // when the system is solved, whatever the flags of the operands. A system that cannot be
    // solved gives zeros with flag 0 and appends the reason to this matrix's failure text:
    // a matrix that is empty, not square, has a non-finite element or is singular (see the
    // criterion above), or a right-hand side of another size than GetRows().
    virtual TColumnVector Solve(const TColumnVector& b);
    // X solving this * X = B for the k columns of the rows x k matrix B at once, from one
    // factorisation; X is rows x k. Failures as Solve (B's rows standing for b's size).
    virtual TMatrix SolveColumns(const TMatrix& b);

    // A square matrix becomes all 0.0 with value on the diagonal: true. Any other matrix is
    // left unchanged: false.
    virtual bool SetDiagonal(const double& value);

    // rows x cols zeros when both are >= 0 (0 x 0 is accepted); the flag is not touched.
    // Otherwise a 1 x 1 zero matrix, undefined, with the text "Invalid dimension".
    virtual void Resize(const int& rows, const int& cols);

    virtual int GetRows() const;
    virtual int GetCols() const;

    // Replaces this matrix by its inverse (defined, empty text) and returns true. An
    // undefined or non-square matrix returns false, unchanged, without text. An empty,
    // non-finite or singular matrix returns false, unchanged except for a line appended to
    // the failure text.
    virtual bool InvertInPlace();
    // A copy inverted by InvertInPlace; when that fails, the unchanged copy with flag 0 and
    // the failure line in its text. This matrix is not changed.
    virtual TMatrix Inverse() const;

    // The eigenvalues and unit eigenvectors of a symmetric n x n matrix (only its lower
    // triangle is read): values becomes the n eigenvalues in ascending order and vectors an
    // n x n matrix whose column k is the eigenvector of values(k); both defined. The
    // eigenvectors of a repeated eigenvalue are an orthonormal basis of its space, and the sign
    // of each is arbitrary. An undefined, empty or non-square matrix, or one with a non-finite
    // element, gives false and leaves both outputs unchanged.
    virtual bool SymmetricEigen(TColumnVector& values, TMatrix& vectors) const;

    // Crout factorisation with row interchanges of a square matrix, this matrix unchanged:
    // returns F with the lower factor below the diagonal, the reciprocals of its diagonal on
    // the diagonal and the unit upper factor above it. Row interchange t (t = 0 ... lastSwap)
    // swapped rows swapRow[t] and pivotRow[t]; both arrays are grown to at least GetRows()
    // entries. An exact zero pivot, or a matrix that is not square, gives the empty,
    // undefined matrix and leaves lastSwap unwritten. Otherwise F has this matrix's flag.
    virtual TMatrix LUDecompose(int& lastSwap, std::vector<int>& swapRow,
                                std::vector<int>& pivotRow) const;
    // Called on F from LUDecompose with its lastSwap and arrays: overwrites b with the
    // solution of this * x = b and returns a copy of it with b's flag. If F is not square,
    // b's size differs from F's rows, or the interchanges do not fit (lastSwap outside
    // -1 ... rows - 1 or a row index outside 0 ... rows - 1), b is left unchanged and the
    // copy is undefined.
    virtual TColumnVector LUSolve(TColumnVector& b, int lastSwap, const std::vector<int>& swapRow,
                                  const std::vector<int>& pivotRow) const;

    // Singular value decomposition this = U diag(s) V^T of a rows x cols matrix, by two-sided
    // Jacobi rotations: each singular value is accurate to a few units of epsilon times the
    // largest. u becomes rows x rows and v cols x cols, both orthogonal (their columns are the
    // left and right singular vectors, in the order of s); s holds the min(rows, cols)
    // singular values in falling order, all >= 0. The vectors of equal or zero singular values
    // are any orthonormal basis of their space, and the sign of each pair of vectors is free.
    // The defined flag is not a condition; u, v and s are defined afterwards. An empty matrix
    // or one with a non-finite element returns false, leaves u, s and v alone and appends one
    // line to the failure text.
    bool SingularValueDecomposition(TMatrix& u, TColumnVector& s, TMatrix& v);

    // The row-major element storage (null for an empty matrix).
    virtual double* GetData();
    const double* GetData() const { return fData.data(); }

    // A copy of the failure text: empty unless a failure has been recorded.
    std::string GetFailureText() const { return fMessage; }

private:
    // Zeros of the given shape, undefined, empty text; 0 in either dimension is kept.
    static TMatrix Zeros(int rows, int cols);
    // Appends one line of failure text.
    void AppendFailure(const std::string& text);

    std::vector<double> fData;
    int fRows = 0;
    int fCols = 0;
    std::string fMessage;
    double fOutOfRange = 0.0;
};

} // namespace kelvo

#endif
