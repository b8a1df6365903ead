#pragma once
// 4x4 float matrix, column-major: element (row r, column c) at index r + 4c (64 bytes).
// Vectors are columns multiplied from the left: a point p transforms as M·(p, 1), a direction
// v as M·(v, 0), and A·B applied to a vector applies B first. Columns 0..2 are the images of
// the x, y and z axes and column 3 is the translation; a transform is T·R·S.
// Projections look along -z and map depth from -w (near) to +w (far).
#include <cstddef>
#include <xmmintrin.h>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Math/Quaternion.h"

class Matrix3x3f;

// Kind of scale in a transform matrix; the values are bits that combine.
enum TransformType
{
    kScaleNone = 0,
    kScaleUniform = 1,
    kScaleNonUniform = 2,
    kScaleMirrored = 4 // an odd number of negative scale factors: the matrix mirrors
};

inline TransformType operator|(TransformType a, TransformType b) { return TransformType(int(a) | int(b)); }
inline TransformType operator&(TransformType a, TransformType b) { return TransformType(int(a) & int(b)); }
inline TransformType& operator|=(TransformType& a, TransformType b) { return a = a | b; }
inline TransformType& operator&=(TransformType& a, TransformType b) { return a = a & b; }

class Matrix4x4f
{
public:
    float m_Data[16];

    static const Matrix4x4f identity;

    // The identity.
    constexpr Matrix4x4f()
        : m_Data{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    // Copies 16 floats in storage (column-major) order.
    explicit Matrix4x4f(const float data[16]);
    // Upper 3x3 from m, translation 0, bottom row (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);
    Matrix4x4f& operator=(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetAxis(int i) const { return Vector3f(m_Data[i * 4], m_Data[i * 4 + 1], m_Data[i * 4 + 2]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector4f GetRow(int row) const { return Vector4f(Get(row, 0), Get(row, 1), Get(row, 2), Get(row, 3)); }
    Vector4f GetColumn(int column) const { return Vector4f(m_Data + column * 4); }

    // Write the first three elements of a column; the bottom row stays.
    void SetAxisX(const Vector3f& v) { SetAxis(0, v); }
    void SetAxisY(const Vector3f& v) { SetAxis(1, v); }
    void SetAxisZ(const Vector3f& v) { SetAxis(2, v); }
    void SetAxis(int i, const Vector3f& v)
    {
        m_Data[i * 4] = v.x;
        m_Data[i * 4 + 1] = v.y;
        m_Data[i * 4 + 2] = v.z;
    }
    void SetPosition(const Vector3f& v) { SetAxis(3, v); }
    void SetRow(int row, const Vector4f& v)
    {
        Get(row, 0) = v.x;
        Get(row, 1) = v.y;
        Get(row, 2) = v.z;
        Get(row, 3) = v.w;
    }
    void SetColumn(int column, const Vector4f& v)
    {
        Get(0, column) = v.x;
        Get(1, column) = v.y;
        Get(2, column) = v.z;
        Get(3, column) = v.w;
    }

    Matrix4x4f& Copy(const Matrix4x4f& m)
    {
        *this = m;
        return *this;
    }

    static const char* GetTypeString() { return "Matrix4x4f"; }

    // True when the bottom row is not exactly (0, 0, 0, 1).
    bool IsPerspective() const
    {
        return m_Data[3] != 0.0f || m_Data[7] != 0.0f || m_Data[11] != 0.0f || m_Data[15] != 1.0f;
    }
    // Every element within tolerance of the identity's.
    bool IsIdentity(float tolerance = Vector3f::epsilon) const;

    Matrix4x4f& Transpose();
    // Full cofactor expansion, accumulated in double precision.
    double GetDeterminant() const;

    // General inversion (Gauss-Jordan with partial pivoting); works for projections too.
    // A singular matrix gives all zeros and false. out may be in.
    bool Invert_Full() { return Invert_Full(*this, *this); }
    static bool Invert_Full(const Matrix4x4f& in, Matrix4x4f& out);
    // Inversion of an affine matrix (the bottom row is ignored and written as (0, 0, 0, 1)).
    // A determinant whose square is below 1e-25 gives all zeros and false. out may be in.
    static bool Invert_General3D(const Matrix4x4f& in, Matrix4x4f& out);

    // Builders: each overwrites all 16 elements unless noted.
    Matrix4x4f& SetIdentity();
    static Matrix4x4f CreateIdentity() { return Matrix4x4f(); }
    // Columns x, y, z, translation 0.
    Matrix4x4f& SetBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Rows 0, 1, 2 of the 3x3 part are x, y, z; translation 0.
    Matrix4x4f& SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Columns x, y, z, p.
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& inX, const Vector3f& inY,
                                               const Vector3f& inZ);
    // diag(s.x, s.y, s.z, 1).
    Matrix4x4f& SetScale(const Vector3f& s);
    // Identity with translation t.
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // this = this·diag(s, 1) (only columns 0..2 change).
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this·T(t) (only column 3 changes).
    Matrix4x4f& Translate(const Vector3f& t);
    // T·R.
    Matrix4x4f& SetTR(const Vector3f& t, const Quaternionf& q);
    // T·R·S.
    Matrix4x4f& SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s);
    // The inverse of T·R for a unit q: R(conjugate q)·T(-t).
    Matrix4x4f& SetTRInverse(const Vector3f& t, const Quaternionf& q);
    // Shortest rotation from the unit vector from to the unit vector to.
    Matrix4x4f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // Perspective frustum from its edges at the near plane.
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    // The frustum with the top edge before the bottom edge.
    Matrix4x4f& SetPerspective(float left, float right, float top, float bottom, float nearPlane, float farPlane);
    // Symmetric perspective; fovy is the vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float nearPlane, float farPlane);
    // Symmetric perspective from the cotangent of half the field of view, aspect 1.
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float nearPlane, float farPlane);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    // this = this·m, through a temporary.
    Matrix4x4f& operator*=(const Matrix4x4f& m);

    // Upper three rows of M·(p, 1), no division by w.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // Upper three rows of M·(v, 0).
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        return Vector4f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12] * v.w,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13] * v.w,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14] * v.w,
                        m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15] * v.w);
    }
    // M·(p, 1) divided by w. When |w| is not above 1e-7 out is (0, 0, 0) and the result false.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;
    // The same for M·(v, 0).
    bool PerspectiveMultiplyVector3(const Vector3f& v, Vector3f& out) const;
    // Rᵀ·(p - t): the inverse transform only when the upper 3x3 R is orthonormal.
    Vector3f InverseMultiplyPoint3Affine(const Vector3f& p) const;
    // Rᵀ·v.
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const;
};

static_assert(sizeof(Matrix4x4f) == 64, "Matrix4x4f is sixteen packed floats");

inline constexpr Matrix4x4f Matrix4x4f::identity;

// out = lhs·rhs; out must be neither input. The scalar and the SSE forms give the same result;
// hot callers use the SSE form.
void MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// Inline: a product is only a few dozen instructions, so a call would cost a noticeable share.
inline void MultiplyMatrices4x4SSE(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    // Column j of the product is lhs' columns weighted by the elements of rhs' column j, summed
    // in the same order as the scalar product.
    const __m128 c0 = _mm_loadu_ps(lhs.m_Data);
    const __m128 c1 = _mm_loadu_ps(lhs.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(lhs.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(lhs.m_Data + 12);
    for (int column = 0; column < 4; ++column)
    {
        const __m128 b = _mm_loadu_ps(rhs.m_Data + column * 4);
        __m128 r = _mm_mul_ps(c0, _mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)));
        r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_shuffle_ps(b, b, _MM_SHUFFLE(1, 1, 1, 1))));
        r = _mm_add_ps(r, _mm_mul_ps(c2, _mm_shuffle_ps(b, b, _MM_SHUFFLE(2, 2, 2, 2))));
        r = _mm_add_ps(r, _mm_mul_ps(c3, _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 3, 3))));
        _mm_storeu_ps(out.m_Data + column * 4, r);
    }
}
// out = lhs·rhs of two affine matrices: only the upper 3x4 parts are combined and out's bottom
// row is (0, 0, 0, 1). out must be neither input.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);
// out[i] = base·a[i]·b[i].
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    size_t count);
// Copies the 16 floats as four 16-byte blocks.
inline void CopyMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out)
{
    const __m128 c0 = _mm_loadu_ps(in.m_Data);
    const __m128 c1 = _mm_loadu_ps(in.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(in.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(in.m_Data + 12);
    _mm_storeu_ps(out.m_Data, c0);
    _mm_storeu_ps(out.m_Data + 4, c1);
    _mm_storeu_ps(out.m_Data + 8, c2);
    _mm_storeu_ps(out.m_Data + 12, c3);
}
// out = inᵀ. out may be in.
void TransposeMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out);

// out[i] = upper 3x3 of m times in[i]. out may be in.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
// The same over strided arrays (strides in bytes), e.g. positions inside interleaved vertices.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count);
// out[i] = upper three rows of m·(in[i], 1). out may be in.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count);

// All 16 elements within tolerance.
bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = Vector3f::epsilon);
// kScaleNone when the axis lengths are all within tolerance of 1; otherwise kScaleUniform when
// they agree within the tolerance (ratio) and kScaleNonUniform when not.
TransformType ClassifyMatrixScale(const Matrix4x4f& m, float tolerance);
