#pragma once
// 3x3 float matrix, column-major: element (row r, column c) at index r + 3c (36 bytes).
// Vectors are columns and are multiplied from the left (M·v).
#include "Runtime/Foundation/Math/Vector3.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;

    // The identity.
    constexpr Matrix3x3f() : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f} {}
    // Arguments row by row: m00, m01, m02, m10, m11, m12, m20, m21, m22.
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    // The upper 3x3 part.
    explicit Matrix3x3f(const Matrix4x4f& m);
    Matrix3x3f& operator=(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]);
    }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // Columns x, y, z.
    Matrix3x3f& SetBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Rows x, y, z.
    Matrix3x3f& SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // diag(s).
    Matrix3x3f& SetScale(const Vector3f& s);
    // this = this·diag(s): column c multiplied by s[c].
    Matrix3x3f& Scale(const Vector3f& s);

    // Every element multiplied by f, or by 1/f.
    Matrix3x3f& operator*=(float f);
    Matrix3x3f& operator/=(float f);
    // this = this·m (for a 4x4, its upper 3x3 part).
    Matrix3x3f& operator*=(const Matrix3x3f& m);
    Matrix3x3f& operator*=(const Matrix4x4f& m);

    // M·v; points and vectors are treated alike.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    // Mᵀ·v.
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                        m_Data[3] * v.x + m_Data[4] * v.y + m_Data[5] * v.z,
                        m_Data[6] * v.x + m_Data[7] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3Transpose(const Vector3f& v) const { return MultiplyVector3Transpose(v); }

    // Single-precision determinant.
    float GetDeterminant() const;
    // Inverts in place through the general 4x4 inversion. A singular matrix becomes all zeros
    // and the result is false.
    bool Invert();
    // Inverse transposed (the normal matrix); a singular matrix becomes all zeros, unreported.
    void InvertTranspose();
    Matrix3x3f& Transpose();
    bool IsIdentity(float tolerance = Vector3f::epsilon) const;

    // Rotation by angle radians about a unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Shortest rotation turning the unit vector from into the unit vector to (neither is
    // normalised here).
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
};

static_assert(sizeof(Matrix3x3f) == 36, "Matrix3x3f is nine packed floats");

inline constexpr Matrix3x3f Matrix3x3f::identity(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
inline constexpr Matrix3x3f Matrix3x3f::zero(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

inline Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs)
{
    Matrix3x3f result = lhs;
    result *= rhs;
    return result;
}

// Shortest rotation from the unit vector from to the unit vector to, as a row-major array:
// mtx[i][j] is element (row i, column j).
void FromToRotation(const Vector3f& from, const Vector3f& to, float mtx[3][3]);

// Gram-Schmidt of the three columns (see OrthoNormalize of vectors).
void OrthoNormalize(Matrix3x3f& matrix);

// Euler angles (radians, order z, x, y) of a rotation matrix, each wrapped into
// [-0.0001, 2π - 0.0001]; near the poles (|m12| >= 0.999) the z rotation is folded into y.
Vector3f RotationMatrixToEuler(const Matrix3x3f& matrix);
