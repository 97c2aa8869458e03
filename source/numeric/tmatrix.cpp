#include "numeric/tmatrix.h"

#include <Eigen/Core>
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <Eigen/SVD>

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace kelvo {

namespace {

// Eigen views of this program's row-major storage; products and solutions are written
// straight into the result's storage, without copies.
using RowMajorMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using MatrixMap = Eigen::Map<RowMajorMatrix>;
using ConstMatrixMap = Eigen::Map<const RowMajorMatrix>;
using VectorMap = Eigen::Map<Eigen::VectorXd>;
using ConstVectorMap = Eigen::Map<const Eigen::VectorXd>;
// Eigen's LU works column by column, so it factorises a column-major copy.
using Factorisation = Eigen::PartialPivLU<Eigen::MatrixXd>;

const char* const kInvalidDimension = "Invalid dimension";

std::size_t Index(int row, int col, int cols) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
           static_cast<std::size_t>(col);
}

std::size_t Count(int rows, int cols) {
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

// Why a square system cannot be solved.
enum class Problem { None, Empty, NonFinite, Singular };

// Factorises the n x n matrix at data into lu, unless it is empty or holds a non-finite
// element, and tells whether it can be solved with.
//
// Singularity: an exact zero pivot, or an estimated reciprocal condition number (1-norm)
// below n * epsilon. The relative error of a solution obtained through LU with partial
// pivoting is bounded by about n * epsilon * condition; below this bound that product
// exceeds 1 and the solution has no reliable digit. A matrix that is singular in exact
// arithmetic usually keeps a rounding-sized pivot instead of an exact zero, which an
// exact-zero test alone would let through and turn into a solution of order 1e16.
// The zero pivot is tested first so that the condition estimate never divides by zero.
Problem Factorise(const double* data, int n, Factorisation& lu) {
    if (n == 0) {
        return Problem::Empty;
    }
    const ConstMatrixMap a(data, n, n);
    if (!a.allFinite()) {
        return Problem::NonFinite;
    }
    lu.compute(a);
    if ((lu.matrixLU().diagonal().array() == 0.0).any()) {
        return Problem::Singular;
    }
    const double bound = static_cast<double>(n) * std::numeric_limits<double>::epsilon();
    // Written so that a NaN estimate counts as singular too.
    if (!(lu.rcond() >= bound)) {
        return Problem::Singular;
    }
    return Problem::None;
}

const char* SolveFailureText(Problem problem) {
    switch (problem) {
    case Problem::Empty:
        return "Matrix is empty; there is no linear system to solve.";
    case Problem::NonFinite:
        return "Matrix has a non-finite element; the linear system cannot be solved.";
    case Problem::Singular:
        return "Matrix is singular; the linear system has no unique solution.";
    case Problem::None:
        break;
    }
    return "";
}

const char* InversionFailureText(Problem problem) {
    switch (problem) {
    case Problem::Empty:
        return "Matrix is empty; there is nothing to invert.";
    case Problem::NonFinite:
        return "Matrix has a non-finite element; it cannot be inverted.";
    case Problem::Singular:
        return "Matrix is singular; it has no inverse.";
    case Problem::None:
        break;
    }
    return "";
}

// The factorisation of a system with right-hand sides of rightRows rows, or the failure text.
// Checked before anything is read, so that no shape leads to access outside the storage of
// the matrix or of the right-hand side.
const char* FactoriseFor(const std::vector<double>& data, int rows, int cols, int rightRows,
                         Factorisation& lu) {
    if (rows != cols) {
        return "Matrix is not square; the linear system has no unique solution.";
    }
    if (rows != 0 && rightRows != rows) {
        return "Right-hand side does not match the matrix; the linear system cannot be solved.";
    }
    const Problem problem = Factorise(data.data(), rows, lu);
    return problem == Problem::None ? nullptr : SolveFailureText(problem);
}

} // namespace

TMatrix::TMatrix(int rows, int cols) {
    if (rows > 0 && cols > 0) {
        fData.assign(Count(rows, cols), 0.0);
        fRows = rows;
        fCols = cols;
        SetDefined(1);
    } else {
        fData.assign(1, 0.0);
        fRows = 1;
        fCols = 1;
        fMessage = kInvalidDimension;
    }
}

TMatrix::TMatrix(const TMatrix& other)
    : TANumericValue(other), fData(other.fData), fRows(other.fRows), fCols(other.fCols),
      fMessage(other.fMessage) {}

void TMatrix::Fill(const double& value) {
    for (double& element : fData) {
        element = value;
    }
}

TMatrix& TMatrix::operator=(const TMatrix& other) {
    if (this == &other) {
        return *this;
    }
    const bool empty = fRows == 0 && fCols == 0;
    if (!empty && fRows == other.fRows && fCols == other.fCols) {
        fData = other.fData;
        SetDefined(other.IsDefined());
        fMessage = other.fMessage;
    } else {
        Resize(0, 0);
        SetDefined(0);
    }
    return *this;
}

TMatrix TMatrix::operator+(const TMatrix& other) const {
    TMatrix result = Zeros(fRows, fCols);
    const int common = CommonDefinition(other);
    if (common != 0 && fRows == other.fRows && fCols == other.fCols) {
        for (std::size_t i = 0; i < fData.size(); ++i) {
            result.fData[i] = fData[i] + other.fData[i];
        }
        result.SetDefined(common);
    }
    return result;
}

TMatrix& TMatrix::operator+=(const TMatrix& other) {
    *this = *this + other;
    return *this;
}

TMatrix TMatrix::operator-(const TMatrix& other) const {
    TMatrix result = Zeros(fRows, fCols);
    const int common = CommonDefinition(other);
    if (common != 0 && fRows == other.fRows && fCols == other.fCols) {
        for (std::size_t i = 0; i < fData.size(); ++i) {
            result.fData[i] = fData[i] - other.fData[i];
        }
        result.SetDefined(common);
    }
    return result;
}

TMatrix& TMatrix::operator-=(const TMatrix& other) {
    *this = *this - other;
    return *this;
}

TMatrix TMatrix::operator*(const TDouble& factor) const {
    TMatrix result = Zeros(fRows, fCols);
    const int common = CommonDefinition(factor);
    if (common != 0) {
        const double s = factor.GetValue();
        for (std::size_t i = 0; i < fData.size(); ++i) {
            result.fData[i] = fData[i] * s;
        }
    }
    result.SetDefined(common);
    return result;
}

TMatrix TMatrix::operator*(double factor) const {
    TMatrix result = Zeros(fRows, fCols);
    for (std::size_t i = 0; i < fData.size(); ++i) {
        result.fData[i] = fData[i] * factor;
    }
    result.SetDefined(IsDefined());
    return result;
}

TColumnVector TMatrix::operator*(const TColumnVector& vector) const {
    TColumnVector result(fRows);
    result.SetDefined(0);
    const int common = CommonDefinition(vector);
    if (common != 0 && fCols == vector.GetSize()) {
        VectorMap(result.GetData(), fRows).noalias() =
            ConstMatrixMap(fData.data(), fRows, fCols) * ConstVectorMap(vector.GetData(), fCols);
        result.SetDefined(common);
    }
    return result;
}

TMatrix TMatrix::operator*(const TMatrix& other) const {
    TMatrix result = Zeros(fRows, other.fCols);
    const int common = CommonDefinition(other);
    if (common != 0 && fCols == other.fRows) {
        MatrixMap(result.fData.data(), fRows, other.fCols).noalias() =
            ConstMatrixMap(fData.data(), fRows, fCols) *
            ConstMatrixMap(other.fData.data(), other.fRows, other.fCols);
        result.SetDefined(common);
    }
    return result;
}

TMatrix& TMatrix::operator*=(const TMatrix& other) {
    *this = *this * other;
    return *this;
}

double TMatrix::GetElement(int row, int col) const {
    if (row < 0 || row >= fRows || col < 0 || col >= fCols) {
        return std::numeric_limits<double>::infinity();
    }
    return fData[Index(row, col, fCols)];
}

double& TMatrix::ElementRef(int row, int col) {
    if (row < 0 || row >= fRows || col < 0 || col >= fCols) {
        fOutOfRange = std::numeric_limits<double>::infinity();
        return fOutOfRange;
    }
    return fData[Index(row, col, fCols)];
}

TMatrix TMatrix::Transpose() const {
    TMatrix result = Zeros(fCols, fRows);
    for (int i = 0; i < fRows; ++i) {
        for (int j = 0; j < fCols; ++j) {
            result.fData[Index(j, i, fRows)] = fData[Index(i, j, fCols)];
        }
    }
    result.SetDefined(IsDefined());
    return result;
}

TColumnVector TMatrix::Solve(const TColumnVector& b) {
    TColumnVector x(fRows);
    Factorisation lu;
    const char* failure = FactoriseFor(fData, fRows, fCols, b.GetSize(), lu);
    if (failure == nullptr) {
        VectorMap(x.GetData(), fRows) = lu.solve(ConstVectorMap(b.GetData(), fRows));
    } else {
        AppendFailure(failure);
        x.SetDefined(0);
    }
    return x;
}

TMatrix TMatrix::SolveColumns(const TMatrix& b) {
    TMatrix x(fRows, b.fCols);
    Factorisation lu;
    const char* failure = FactoriseFor(fData, fRows, fCols, b.fRows, lu);
    if (failure == nullptr) {
        MatrixMap(x.fData.data(), fRows, b.fCols) =
            lu.solve(ConstMatrixMap(b.fData.data(), b.fRows, b.fCols));
    } else {
        AppendFailure(failure);
        x.SetDefined(0);
    }
    return x;
}

bool TMatrix::SetDiagonal(const double& value) {
    if (fRows != fCols) {
        return false;
    }
    Fill(0.0);
    for (int i = 0; i < fRows; ++i) {
        fData[Index(i, i, fCols)] = value;
    }
    return true;
}

void TMatrix::Resize(const int& rows, const int& cols) {
    if (rows >= 0 && cols >= 0) {
        // Fresh storage: the old elements are not kept.
        std::vector<double>(Count(rows, cols), 0.0).swap(fData);
        fRows = rows;
        fCols = cols;
    } else {
        std::vector<double>(1, 0.0).swap(fData);
        fRows = 1;
        fCols = 1;
        fMessage = kInvalidDimension;
        SetDefined(0);
    }
}

int TMatrix::GetRows() const {
    return fRows;
}

int TMatrix::GetCols() const {
    return fCols;
}

bool TMatrix::InvertInPlace() {
    if (IsUndefined() || fCols != fRows) {
        return false;
    }
    const int n = fCols;
    Factorisation lu;
    const Problem problem = Factorise(fData.data(), n, lu);
    if (problem != Problem::None) {
        AppendFailure(InversionFailureText(problem));
        return false;
    }
    // The inverse solves A X = I with the factors above, one column of the identity per
    // right-hand side. A fresh matrix carries flag 1 and an empty text over to this one.
    TMatrix inverse(n, n);
    MatrixMap(inverse.fData.data(), n, n) = lu.inverse();
    *this = inverse;
    return true;
}

TMatrix TMatrix::Inverse() const {
    TMatrix copy(*this);
    if (!copy.InvertInPlace()) {
        copy.SetDefined(0);
    }
    return copy;
}

bool TMatrix::SymmetricEigen(TColumnVector& values, TMatrix& vectors) const {
    if (IsUndefined() || fRows != fCols || fRows == 0) {
        return false;
    }
    const int n = fRows;
    const ConstMatrixMap a(fData.data(), n, n);
    if (!a.allFinite()) {
        return false;
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(a, Eigen::ComputeEigenvectors);
    if (solver.info() != Eigen::Success) {
        return false;
    }
    values.Resize(n);
    values.SetDefined(1);
    VectorMap(values.GetData(), n) = solver.eigenvalues();
    vectors.Resize(n, n);
    vectors.SetDefined(1);
    MatrixMap(vectors.fData.data(), n, n) = solver.eigenvectors();
    return true;
}

// Crout's method with row interchanges, kept exactly in this operation order so that the
// factors and solutions are reproducible to the last bit; it must not be replaced by a
// library factorisation. Row k of the unit upper factor and column k + 1 of the lower factor
// are computed together; the diagonal stores the reciprocal of each pivot, so that the
// substitution multiplies instead of dividing.
TMatrix TMatrix::LUDecompose(int& lastSwap, std::vector<int>& swapRow,
                             std::vector<int>& pivotRow) const {
    if (fRows != fCols) {
        return TMatrix();
    }
    const int n = fRows;
    const int last = n - 1;
    const std::size_t count = static_cast<std::size_t>(n);
    if (swapRow.size() < count) {
        swapRow.resize(count);
    }
    if (pivotRow.size() < count) {
        pivotRow.resize(count);
    }

    TMatrix factors(*this);
    double* data = factors.fData.data();
    auto f = [data, n](int row, int col) -> double& { return data[Index(row, col, n)]; };

    int swaps = -1;
    for (int k = 0; k <= last; ++k) {
        // Partial pivoting: the largest magnitude in column k, the earlier row on ties.
        int p = k;
        double big = std::fabs(f(k, k));
        if (k < last) {
            for (int i = k + 1; i <= last; ++i) {
                if (std::fabs(f(i, k)) > big) {
                    p = i;
                    big = std::fabs(f(i, k));
                }
            }
        }
        if (big == 0.0) {
            return TMatrix();
        }
        if (p != k) {
            for (int j = 0; j <= last; ++j) {
                std::swap(f(k, j), f(p, j));
            }
            ++swaps;
            swapRow[static_cast<std::size_t>(swaps)] = k;
            pivotRow[static_cast<std::size_t>(swaps)] = p;
        }
        f(k, k) = 1.0 / f(k, k);
        if (k < last) {
            for (int j = k + 1; j <= last; ++j) {
                double t = -f(k, j);
                for (int i = 0; i <= k - 1; ++i) {
                    t = t + f(i, j) * f(k, i);
                }
                f(k, j) = (-t) * f(k, k);

                double u = -f(j, k + 1);
                for (int i = 0; i <= k - 1; ++i) {
                    u = u + f(i, k + 1) * f(j, i);
                }
                f(j, k + 1) = -(f(k, k + 1) * f(j, k) + u);
            }
        }
    }
    lastSwap = swaps;
    return factors;
}

// Forward substitution with the lower factor (multiplying by the stored reciprocal pivots),
// then back substitution with the unit upper factor, in the order that matches LUDecompose.
TColumnVector TMatrix::LUSolve(TColumnVector& b, int lastSwap, const std::vector<int>& swapRow,
                               const std::vector<int>& pivotRow) const {
    const int n = fRows;
    const int last = n - 1;
    bool fits = n > 0 && fCols == n && b.GetSize() == n && lastSwap >= -1 && lastSwap < n;
    if (fits && lastSwap >= 0) {
        const std::size_t swaps = static_cast<std::size_t>(lastSwap) + 1;
        fits = swapRow.size() >= swaps && pivotRow.size() >= swaps;
        for (std::size_t t = 0; fits && t < swaps; ++t) {
            fits = swapRow[t] >= 0 && swapRow[t] < n && pivotRow[t] >= 0 && pivotRow[t] < n;
        }
    }
    if (!fits) {
        TColumnVector unchanged(b);
        unchanged.SetDefined(0);
        return unchanged;
    }

    const double* data = fData.data();
    auto f = [data, n](int row, int col) { return data[Index(row, col, n)]; };
    double* x = b.GetData();
    auto at = [x](int i) -> double& { return x[static_cast<std::size_t>(i)]; };

    for (int t = 0; t <= lastSwap; ++t) {
        std::swap(at(swapRow[static_cast<std::size_t>(t)]),
                  at(pivotRow[static_cast<std::size_t>(t)]));
    }
    at(0) = f(0, 0) * at(0);
    if (last > 0) {
        for (int i = 1; i <= last; ++i) {
            double t = -at(i);
            for (int j = 0; j <= i - 1; ++j) {
                t = t + f(i, j) * at(j);
            }
            at(i) = (-f(i, i)) * t;
        }
    }
    if (last > 0) {
        for (int i = 0; i <= last - 1; ++i) {
            const int r = last - 1 - i;
            double t = -at(r);
            for (int j = 0; j <= i; ++j) {
                const int c = last - j;
                t = t + f(r, c) * at(c);
            }
            at(r) = -t;
        }
    }
    return TColumnVector(b);
}

bool TMatrix::SingularValueDecomposition(TMatrix& u, TColumnVector& s, TMatrix& v) {
    if (fRows == 0 || fCols == 0) {
        AppendFailure("Matrix is empty; it has no singular value decomposition.");
        return false;
    }
    const ConstMatrixMap a(fData.data(), fRows, fCols);
    if (!a.allFinite()) {
        AppendFailure("Matrix has a non-finite element; it has no singular value decomposition.");
        return false;
    }
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
    u.Resize(fRows, fRows);
    MatrixMap(u.GetData(), fRows, fRows) = svd.matrixU();
    u.SetDefined(1);
    v.Resize(fCols, fCols);
    MatrixMap(v.GetData(), fCols, fCols) = svd.matrixV();
    v.SetDefined(1);
    const int count = fRows < fCols ? fRows : fCols;
    s.Resize(count);
    VectorMap(s.GetData(), count) = svd.singularValues();
    s.SetDefined(1);
    return true;
}

double* TMatrix::GetData() {
    return fData.data();
}

TMatrix TMatrix::Zeros(int rows, int cols) {
    TMatrix result;
    result.Resize(rows, cols);
    return result;
}

void TMatrix::AppendFailure(const std::string& text) {
    fMessage += text;
    fMessage += '\n';
}

} // namespace kelvo
