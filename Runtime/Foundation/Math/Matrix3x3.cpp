/*
 * Sets up, multiplies, inverts and tests column-major 3x3 matrices, and builds rotations from an
 * axis and angle or from a pair of vectors. Most setters return the matrix itself so that calls
 * can be chained. Products go through one template that also reads the upper part of a 4x4, and
 * inversion is handed to the 4x4 code. FromToRotation fills a plain row-major array, which the
 * member function then copies element by element into column-major storage.
 */
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include <utility>

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m) { *this = m; }

Matrix3x3f& Matrix3x3f::operator=(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    *this = zero;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) = inX[row];
        Get(row, 1) = inY[row];
        Get(row, 2) = inZ[row];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = inX[column];
        Get(1, column) = inY[column];
        Get(2, column) = inZ[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    *this = Matrix3x3f(s.x, 0.0f, 0.0f, 0.0f, s.y, 0.0f, 0.0f, 0.0f, s.z);
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) *= s[column];
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(float f)
{
    // f is a copy, so passing one of this matrix's own elements works although the loop overwrites
    // it.
    for (float& element : m_Data)
        element *= f;
    return *this;
}

// Multiplies by the reciprocal; f = 0 turns nonzero elements into infinities and zeros into NaN.
Matrix3x3f& Matrix3x3f::operator/=(float f) { return *this *= 1.0f / f; }

namespace
{
// out = lhs·rhs of two column-major 3x3 arrays; rhs is addressed with its own column stride so
// that the upper part of a 4x4 can be used directly.
template<int kRhsStride> void Multiply3x3(const float* lhs, const float* rhs, float* out)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out[row + column * 3] = lhs[row] * rhs[column * kRhsStride] + lhs[row + 3] * rhs[column * kRhsStride + 1] +
                                    lhs[row + 6] * rhs[column * kRhsStride + 2];
}
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& m)
{
    // Each result column reads all of this matrix, so the product needs a temporary. That also
    // lets m be this matrix.
    Matrix3x3f result;
    Multiply3x3<3>(m_Data, m.m_Data, result.m_Data);
    *this = result;
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix4x4f& m)
{
    Matrix3x3f result;
    Multiply3x3<4>(m_Data, m.m_Data, result.m_Data);
    *this = result;
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    return Get(0, 0) * (Get(1, 1) * Get(2, 2) - Get(1, 2) * Get(2, 1)) -
           Get(0, 1) * (Get(1, 0) * Get(2, 2) - Get(1, 2) * Get(2, 0)) +
           Get(0, 2) * (Get(1, 0) * Get(2, 1) - Get(1, 1) * Get(2, 0));
}

bool Matrix3x3f::Invert()
{
    // The 4x4 copy is padded with 0, 0, 0, 1, which leaves the 3x3 inverse as it is: diag(2, 4, 5)
    // becomes diag(0.5, 0.25, 0.2). On failure m is all zeros and is still copied back.
    Matrix4x4f m(*this);
    const bool success = Matrix4x4f::Invert_Full(m, m);
    *this = m;
    return success;
}

void Matrix3x3f::InvertTranspose()
{
    Invert();
    Transpose();
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::IsIdentity(float tolerance) const
{
    // The negated <= makes a NaN element fail the test; a plain > would let it pass.
    for (int i = 0; i < 9; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) <= tolerance))
            return false;
    return true;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    // Rodrigues' formula, c·I + (1 - c)·a·aᵀ + s·[a]×. For axis z and a quarter turn, s = 1, c = 0
    // and t = 1, so column 0 becomes (0, 1, 0): x turns into y.
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;

    Get(0, 0) = x * x * t + c;
    Get(1, 0) = x * y * t + z * s;
    Get(2, 0) = x * z * t - y * s;

    Get(0, 1) = x * y * t - z * s;
    Get(1, 1) = y * y * t + c;
    Get(2, 1) = y * z * t + x * s;

    Get(0, 2) = x * z * t + y * s;
    Get(1, 2) = y * z * t - x * s;
    Get(2, 2) = z * z * t + c;
    return *this;
}

void FromToRotation(const Vector3f& from, const Vector3f& to, float mtx[3][3])
{
    // For unit vectors e is the cosine of the angle between them. Both early exits keep Dot(v, v)
    // below away from zero; angles under about 0.08 degrees become the identity.
    const float e = Dot(from, to);
    if (e > 0.999999f)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mtx[i][j] = i == j ? 1.0f : 0.0f;
        return;
    }

    if (e < -0.999999f)
    {
        // Opposite vectors: a half turn about any axis perpendicular to from.
        Vector3f left(0.0f, from.z, -from.y);
        // The first candidate vanishes when from lies along x. For from = (1, 0, 0) the second
        // gives left = (0, 0, 1) and up = (0, 1, 0), hence diag(-1, 1, -1).
        if (SqrMagnitude(left) < 1e-6f)
            left = Vector3f(-from.z, 0.0f, from.x);
        left = Normalize(left);
        const Vector3f up = Cross(left, from);

        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mtx[i][j] = up[i] * up[j] - from[i] * from[j] - left[i] * left[j];
        return;
    }

    const Vector3f v = Cross(from, to);
    // As |v|² = 1 - e² for unit vectors, h equals 1 / (1 + e). Turning x into y gives e = 0, v =
    // (0, 0, 1), h = 1, so mtx[1][0] = 1 and mtx[0][1] = -1.
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x, hvz = h * v.z, hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;

    mtx[0][0] = e + hvx * v.x;
    mtx[0][1] = hvxy - v.z;
    mtx[0][2] = hvxz + v.y;

    mtx[1][0] = hvxy + v.z;
    mtx[1][1] = e + h * v.y * v.y;
    mtx[1][2] = hvyz - v.x;

    mtx[2][0] = hvxz - v.y;
    mtx[2][1] = hvyz + v.x;
    mtx[2][2] = e + hvz * v.z;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    FromToRotation(from, to, mtx);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = mtx[row][column];
    return *this;
}

void OrthoNormalize(Matrix3x3f& matrix)
{
    Vector3f x = matrix.GetColumn(0);
    Vector3f y = matrix.GetColumn(1);
    Vector3f z = matrix.GetColumn(2);
    // Works on copies of the columns through pointers, so the matrix changes only when the basis
    // is written back.
    OrthoNormalize(&x, &y, &z);
    matrix.SetBasis(x, y, z);
}
