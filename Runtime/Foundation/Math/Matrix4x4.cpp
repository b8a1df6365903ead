/*
 * Builds, combines, inverts and applies column-major 4x4 matrices, with the translation in
 * elements 12 to 14. Setters overwrite the whole matrix, whereas Scale and Translate multiply onto
 * what is there from the right. There are two inversions: a general one with pivoting, and a
 * cheaper one for matrices whose last row is 0, 0, 0, 1. Point arrays go through SSE templates
 * with a translate switch, one for packed arrays and one for strided ones. These add the products
 * in the same order as the single-point code, so that batch and single results agree.
 */
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include <cstring>
#include <utility>
#include <xmmintrin.h>

// The parameter is really a pointer, so the caller must supply 16 readable floats, column after
// column.
Matrix4x4f::Matrix4x4f(const float data[16]) { std::memcpy(m_Data, data, sizeof(m_Data)); }

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m) { *this = m; }

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& m)
{
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
        Get(3, column) = 0.0f;
    }
    // Elements 12 to 15 are the last column. Together with the zeros in row 3 this makes an affine
    // matrix without translation.
    m_Data[12] = 0.0f;
    m_Data[13] = 0.0f;
    m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
    return *this;
}

bool Matrix4x4f::IsIdentity(float tolerance) const
{
    // Written as a negated <= so that a NaN element counts as different.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - identity.m_Data[i]) <= tolerance))
            return false;
    return true;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Visits just the elements above the diagonal; a loop over all pairs would swap each one twice
    // and change nothing.
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // Expansion along the first row; the 2x2 minors of the lower two rows are shared.
    const double m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2), m03 = Get(0, 3);
    const double m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2), m13 = Get(1, 3);
    const double m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2), m23 = Get(2, 3);
    const double m30 = Get(3, 0), m31 = Get(3, 1), m32 = Get(3, 2), m33 = Get(3, 3);

    // dij is the 2x2 minor of columns i and j in rows 2 and 3. A product of two floats is exact in
    // double, so rounding enters no earlier than the subtraction.
    const double d01 = m20 * m31 - m21 * m30;
    const double d02 = m20 * m32 - m22 * m30;
    const double d03 = m20 * m33 - m23 * m30;
    const double d12 = m21 * m32 - m22 * m31;
    const double d13 = m21 * m33 - m23 * m31;
    const double d23 = m22 * m33 - m23 * m32;

    // ck is the 3x3 minor that leaves out row 0 and column k; the alternating signs come in at the
    // return. For the identity d23 = 1, so c0 = 1 and the result is 1.
    const double c0 = m11 * d23 - m12 * d13 + m13 * d12;
    const double c1 = m10 * d23 - m12 * d03 + m13 * d02;
    const double c2 = m10 * d13 - m11 * d03 + m13 * d01;
    const double c3 = m10 * d12 - m11 * d02 + m12 * d01;
    return m00 * c0 - m01 * c1 + m02 * c2 - m03 * c3;
}

bool Matrix4x4f::Invert_Full(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Gauss-Jordan elimination on [in | I]. Pivoting swaps the row pointers only. The input is
    // copied first, so out may be in.
    float work[4][8];
    // Columns 0 to 3 hold the input and 4 to 7 the identity. The row operations that reduce the
    // left half turn the right half into the inverse.
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            work[i][j] = in.Get(i, j);
            work[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }
    float* r0 = work[0];
    float* r1 = work[1];
    float* r2 = work[2];
    float* r3 = work[3];

    // A singular input leaves out all zeros. When out is the input matrix, its old contents are
    // lost as well.
    auto fail = [&out]() {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    // Comparing neighbours from the bottom up carries the row with the largest entry of the column
    // to the top. Dividing by the largest pivot keeps the factors at most 1 in size, which limits
    // rounding errors.
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    // With the largest entry on top, a zero here means that the whole column is zero. The test is
    // exact: a nearly singular matrix is still inverted, with whatever precision is left.
    if (r0[0] == 0.0f)
        return fail();
    {
        const float m1 = r1[0] / r0[0];
        const float m2 = r2[0] / r0[0];
        const float m3 = r3[0] / r0[0];
        // Starts at 1: the entries below the pivot would become zero, but they are not read again
        // and keep their old values.
        for (int k = 1; k < 4; ++k)
        {
            const float s = r0[k];
            r1[k] -= m1 * s;
            r2[k] -= m2 * s;
            r3[k] -= m3 * s;
        }
        // The right half still holds many zeros from the identity, and a zero in the pivot row
        // leaves the rows below unchanged, so that work is skipped.
        for (int k = 4; k < 8; ++k)
        {
            const float s = r0[k];
            if (s != 0.0f)
            {
                r1[k] -= m1 * s;
                r2[k] -= m2 * s;
                r3[k] -= m3 * s;
            }
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    // Row r0 is settled and takes no further part in the pivot search; r1 now holds the largest
    // remaining entry of column 1.
    if (r1[1] == 0.0f)
        return fail();
    {
        const float m2 = r2[1] / r1[1];
        const float m3 = r3[1] / r1[1];
        for (int k = 2; k < 4; ++k)
        {
            r2[k] -= m2 * r1[k];
            r3[k] -= m3 * r1[k];
        }
        for (int k = 4; k < 8; ++k)
        {
            const float s = r1[k];
            if (s != 0.0f)
            {
                r2[k] -= m2 * s;
                r3[k] -= m3 * s;
            }
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    {
        const float m3 = r3[2] / r2[2];
        for (int k = 3; k < 8; ++k)
            r3[k] -= m3 * r2[k];
    }
    // The last pivot has no rows left to choose from. A zero here means that the input rows are
    // linearly dependent.
    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    {
        // From here only the right half is updated. The rows are finished from r3 upwards, since
        // each one needs the finished rows below it.
        const float s = 1.0f / r3[3];
        for (int k = 4; k < 8; ++k)
            r3[k] *= s;
    }
    {
        // The factors of column 3 are read from the left half, which stays as the elimination left
        // it. r2 is finished here, while r1 and r0 just lose their share of r3.
        const float m2 = r2[3];
        const float s = 1.0f / r2[2];
        const float m1 = r1[3];
        const float m0 = r0[3];
        for (int k = 4; k < 8; ++k)
        {
            r2[k] = s * (r2[k] - r3[k] * m2);
            r1[k] -= r3[k] * m1;
            r0[k] -= r3[k] * m0;
        }
    }
    {
        const float m1 = r1[2];
        const float s = 1.0f / r1[1];
        const float m0 = r0[2];
        for (int k = 4; k < 8; ++k)
        {
            r1[k] = s * (r1[k] - r2[k] * m1);
            r0[k] -= r2[k] * m0;
        }
    }
    {
        const float m0 = r0[1];
        const float s = 1.0f / r0[0];
        for (int k = 4; k < 8; ++k)
            r0[k] = s * (r0[k] - r1[k] * m0);
    }

    // The rows are read through the pointers because swaps may have reordered them. If the input
    // starts with rows (0, 1, 0, 0) and (1, 0, 0, 0), r0 ends up pointing at work[1].
    const float* rows[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.Get(i, j) = rows[i][4 + j];
    return true;
}

bool Matrix4x4f::Invert_General3D(const Matrix4x4f& in, Matrix4x4f& out)
{
    // Everything is read before out is written: out may be in.
    const float m00 = in.Get(0, 0), m01 = in.Get(0, 1), m02 = in.Get(0, 2), m03 = in.Get(0, 3);
    // Row 3 of the input is not read: the method takes it to be 0, 0, 0, 1, so a projection matrix
    // needs Invert_Full.
    const float m10 = in.Get(1, 0), m11 = in.Get(1, 1), m12 = in.Get(1, 2), m13 = in.Get(1, 3);
    const float m20 = in.Get(2, 0), m21 = in.Get(2, 1), m22 = in.Get(2, 2), m23 = in.Get(2, 3);

    // The positive and negative terms are summed apart, then combined.
    float positive = 0.0f;
    float negative = 0.0f;
    const float terms[6] = {m00 * m11 * m22,  m10 * m21 * m02,  m20 * m01 * m12,
                            -m20 * m11 * m02, -m10 * m01 * m22, -m00 * m21 * m12};
    for (float term : terms)
    {
        if (term >= 0.0f)
            positive += term;
        else
            negative += term;
    }
    const float det = positive + negative;
    // Squaring drops the sign, so the limit is |det| below about 3.2e-13. A uniform scale of
    // 0.0001 (det 1e-12) passes, while 0.00005 (det 1.25e-13) is rejected as singular.
    if (det * det < 1e-25f)
    {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    }

    // The inverse of the upper 3x3 part is its transposed cofactor matrix divided by the
    // determinant.
    const float v = 1.0f / det;
    const float o00 = (m11 * m22 - m12 * m21) * v;
    const float o01 = -(m01 * m22 - m02 * m21) * v;
    const float o02 = (m01 * m12 - m02 * m11) * v;
    const float o10 = -(m10 * m22 - m12 * m20) * v;
    const float o11 = (m00 * m22 - m02 * m20) * v;
    const float o12 = -(m00 * m12 - m02 * m10) * v;
    const float o20 = (m10 * m21 - m11 * m20) * v;
    const float o21 = -(m00 * m21 - m01 * m20) * v;
    const float o22 = (m00 * m11 - m01 * m10) * v;

    out.Get(0, 0) = o00;
    out.Get(0, 1) = o01;
    out.Get(0, 2) = o02;
    out.Get(1, 0) = o10;
    out.Get(1, 1) = o11;
    out.Get(1, 2) = o12;
    out.Get(2, 0) = o20;
    out.Get(2, 1) = o21;
    out.Get(2, 2) = o22;
    // The inverse translation is the old one taken through the inverted 3x3 part and negated. For
    // scale 2 and x translation 4, o00 = 0.5 and the new x translation is -2.
    out.Get(0, 3) = -(o00 * m03 + o01 * m13 + o02 * m23);
    out.Get(1, 3) = -(o10 * m03 + o11 * m13 + o12 * m23);
    out.Get(2, 3) = -(o20 * m03 + o21 * m13 + o22 * m23);
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
    return true;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, inX, inY, inZ);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ)
{
    *this = identity;
    // The vectors become rows. For orthonormal vectors this is the inverse of what SetBasis
    // builds.
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = inX[column];
        Get(1, column) = inY[column];
        Get(2, column) = inZ[column];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& p, const Vector3f& inX, const Vector3f& inY,
                                                       const Vector3f& inZ)
{
    // The vectors are stored as given, without normalising them or checking that they are
    // perpendicular. All 16 elements are written, so the old contents do not matter.
    SetColumn(0, Vector4f(inX, 0.0f));
    SetColumn(1, Vector4f(inY, 0.0f));
    SetColumn(2, Vector4f(inZ, 0.0f));
    SetColumn(3, Vector4f(p, 1.0f));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    *this = identity;
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    *this = identity;
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // Computes this·diag(s, 1), so the scale acts before the existing transform and the
    // translation column stays. Row 3 is included, which keeps the product right for projection
    // matrices too.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 4; ++row)
            Get(row, column) *= s[column];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Computes this·T(t): the offset passes through the matrix's own axes. With scale 2 and
    // position x = 1, a t of (3, 0, 0) gives x = 2·3 + 1 = 7. Each row reads its old last element
    // before replacing it.
    for (int row = 0; row < 4; ++row)
        Get(row, 3) = Get(row, 0) * t.x + Get(row, 1) * t.y + Get(row, 2) * t.z + Get(row, 3);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& t, const Quaternionf& q)
{
    // The translation is set after the conversion, so nothing the conversion puts there remains.
    QuaternionToMatrix4x4(q, *this);
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix4x4(q, *this);
    for (int row = 0; row < 3; ++row)
    {
        // Scales the columns, not the rows, giving T·R·S: a point is scaled along its own axes
        // first, then rotated, then moved.
        Get(row, 0) *= s.x;
        Get(row, 1) *= s.y;
        Get(row, 2) *= s.z;
    }
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& t, const Quaternionf& q)
{
    // The rotation of the conjugate is the transposed rotation.
    QuaternionToMatrix4x4(q, *this);
    // Swaps the three pairs across the diagonal of the 3x3 part; the last row and column are not
    // involved.
    std::swap(m_Data[1], m_Data[4]);
    std::swap(m_Data[2], m_Data[8]);
    std::swap(m_Data[6], m_Data[9]);
    // The inverse maps x to Rᵀ·x - Rᵀ·t, so t must be multiplied after the swaps. For a quarter
    // turn about z and t = (1, 0, 0), Rᵀ·t = (0, -1, 0) and the position becomes (0, 1, 0).
    SetPosition(-MultiplyVector3(t));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    FromToRotation(from, to, mtx);
    *this = identity;
    // The array is row-major, so it is copied by row and column; a block copy would store the
    // transposed matrix, which turns the opposite way.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Get(row, column) = mtx[row][column];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    const float width = right - left;
    const float height = top - bottom;
    const float depth = farPlane - nearPlane;

    // The planes of each pair must differ, or a division by zero follows.
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f * nearPlane / width;
    Get(0, 2) = (right + left) / width;
    Get(1, 1) = 2.0f * nearPlane / height;
    Get(1, 2) = (top + bottom) / height;
    // The view looks down -z, and depth maps to -1 at the near plane and 1 at the far one. For
    // near 1 and far 3 the row is (-2, -3): z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
    Get(2, 2) = -(farPlane + nearPlane) / depth;
    Get(2, 3) = -(2.0f * farPlane * nearPlane) / depth;
    // Copies -z into w, so the later division by w makes distant things smaller.
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float left, float right, float top, float bottom, float nearPlane,
                                       float farPlane)
{
    // This overload takes top before bottom, the reverse of SetFrustum, hence the changed order in
    // the call.
    return SetFrustum(left, right, bottom, top, nearPlane, farPlane);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float nearPlane, float farPlane)
{
    // fovy is the full vertical angle in degrees: 90 gives a half angle of π/4 and a cotangent of
    // 1. An angle of 0 would divide by zero.
    const float halfAngle = fovy * 0.5f / 360.0f * kTwoPI;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, nearPlane, farPlane);
    // Must follow SetPerspectiveCotan, which stores the plain cotangent here. An aspect of 2
    // halves the x scale, so the view is twice as wide as it is high.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float nearPlane, float farPlane)
{
    // Near minus far is negative, so the depth terms below need no minus sign; they equal those of
    // SetFrustum.
    const float depth = nearPlane - farPlane;

    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (nearPlane + farPlane) / depth;
    Get(2, 3) = 2.0f * nearPlane * farPlane / depth;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    const float width = right - left;
    const float height = top - bottom;
    const float depth = farPlane - nearPlane;

    std::memset(m_Data, 0, sizeof(m_Data));
    // Maps left to right onto -1 to 1. For 0 to 10 the scale is 0.2 and the offset -1, so x = 10
    // lands on 1.
    Get(0, 0) = 2.0f / width;
    Get(0, 3) = -(left + right) / width;
    Get(1, 1) = 2.0f / height;
    Get(1, 3) = -(bottom + top) / height;
    Get(2, 2) = -2.0f / depth;
    Get(2, 3) = -(nearPlane + farPlane) / depth;
    // w stays 1, so the perspective division has no effect and size does not depend on distance.
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& m)
{
    // The product is built apart from both operands, so m may be this matrix.
    Matrix4x4f result;
    MultiplyMatrices4x4SSE(*this, m, result);
    CopyMatrix4x4(result, *this);
    return *this;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const
{
    const float w = m_Data[3] * p.x + m_Data[7] * p.y + m_Data[11] * p.z + m_Data[15];
    // The sign of w is not tested: a point behind the eye is divided by its negative w and comes
    // out mirrored. Clipping against the near plane beforehand, as
    // CalculateClippedPolygonsScreenRect does, avoids this.
    if (std::fabs(w) > 1.0e-7f)
    {
        // The product is complete in v before out is written.
        const Vector3f v = MultiplyPoint3(p);
        out.Set(v.x / w, v.y / w, v.z / w);
        return true;
    }
    out = Vector3f::zero;
    return false;
}

bool Matrix4x4f::PerspectiveMultiplyVector3(const Vector3f& v, Vector3f& out) const
{
    // Like the point version but without element 15, because a direction ignores the translation.
    const float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z;
    if (std::fabs(w) > 1.0e-7f)
    {
        const Vector3f r = MultiplyVector3(v);
        out.Set(r.x / w, r.y / w, r.z / w);
        return true;
    }
    out = Vector3f::zero;
    return false;
}

Vector3f Matrix4x4f::InverseMultiplyPoint3Affine(const Vector3f& p) const
{
    // Undoes the steps in reverse order: the translation was applied last, so it is removed first.
    return InverseMultiplyVector3Affine(p - GetPosition());
}

Vector3f Matrix4x4f::InverseMultiplyVector3Affine(const Vector3f& v) const
{
    // Multiplies by the transposed 3x3 part, which is its inverse as long as the axes are
    // orthonormal.
    return Vector3f(m_Data[0] * v.x + m_Data[1] * v.y + m_Data[2] * v.z,
                    m_Data[4] * v.x + m_Data[5] * v.y + m_Data[6] * v.z,
                    m_Data[8] * v.x + m_Data[9] * v.y + m_Data[10] * v.z);
}

void MultiplyMatrices4x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    // The product is written straight into out while the operands are still being read, so out
    // must be neither lhs nor rhs.
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            out.Get(row, column) = lhs.Get(row, 0) * rhs.Get(0, column) + lhs.Get(row, 1) * rhs.Get(1, column) +
                                   lhs.Get(row, 2) * rhs.Get(2, column) + lhs.Get(row, 3) * rhs.Get(3, column);
        }
    }
}

namespace
{
inline void LoadColumns(const Matrix4x4f& m, __m128 (&columns)[4])
{
    columns[0] = _mm_loadu_ps(m.m_Data);
    columns[1] = _mm_loadu_ps(m.m_Data + 4);
    columns[2] = _mm_loadu_ps(m.m_Data + 8);
    columns[3] = _mm_loadu_ps(m.m_Data + 12);
}

// One column of lhs·rhs, computed as in MultiplyMatrices4x4SSE.
inline __m128 ProductColumn(const __m128 (&lhs)[4], __m128 rhsColumn)
{
    // A product column is the sum of the lhs columns weighted by the four elements of the rhs
    // column. For (0, 0, 0, 1) it is simply column 3 of lhs.
    __m128 r = _mm_mul_ps(lhs[0], _mm_shuffle_ps(rhsColumn, rhsColumn, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(lhs[1], _mm_shuffle_ps(rhsColumn, rhsColumn, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(lhs[2], _mm_shuffle_ps(rhsColumn, rhsColumn, _MM_SHUFFLE(2, 2, 2, 2))));
    r = _mm_add_ps(r, _mm_mul_ps(lhs[3], _mm_shuffle_ps(rhsColumn, rhsColumn, _MM_SHUFFLE(3, 3, 3, 3))));
    return r;
}
}

void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    // Both operands are taken to have 0, 0, 0, 1 as last row, which is not read. That saves the
    // products with it, leaving just lhs's own translation to add in column 3. out must not be an
    // operand.
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            out.Get(row, column) = lhs.Get(row, 0) * rhs.Get(0, column) + lhs.Get(row, 1) * rhs.Get(1, column) +
                                   lhs.Get(row, 2) * rhs.Get(2, column);
        }
        out.Get(row, 3) = lhs.Get(row, 0) * rhs.Get(0, 3) + lhs.Get(row, 1) * rhs.Get(1, 3) +
                          lhs.Get(row, 2) * rhs.Get(2, 3) + lhs.Get(row, 3);
    }
    out.Get(3, 0) = 0.0f;
    out.Get(3, 1) = 0.0f;
    out.Get(3, 2) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    size_t count)
{
    // base·a[i] stays in registers; the result equals two MultiplyMatrices4x4SSE calls.
    __m128 baseColumns[4];
    LoadColumns(base, baseColumns);
    for (size_t i = 0; i < count; ++i)
    {
        // out[i] = base·a[i]·b[i], so b[i] acts on a point first and base last.
        __m128 baseA[4];
        for (int column = 0; column < 4; ++column)
            baseA[column] = ProductColumn(baseColumns, _mm_loadu_ps(a[i].m_Data + column * 4));
        __m128 result[4];
        for (int column = 0; column < 4; ++column)
            result[column] = ProductColumn(baseA, _mm_loadu_ps(b[i].m_Data + column * 4));
        // Stored after both inputs of this index have been read, so out may be the same array as a
        // or b.
        for (int column = 0; column < 4; ++column)
            _mm_storeu_ps(out[i].m_Data + column * 4, result[column]);
    }
}

void TransposeMatrix4x4(const Matrix4x4f& in, Matrix4x4f& out)
{
    // All four columns are in registers before the first store, so out may be in.
    __m128 c0 = _mm_loadu_ps(in.m_Data);
    __m128 c1 = _mm_loadu_ps(in.m_Data + 4);
    __m128 c2 = _mm_loadu_ps(in.m_Data + 8);
    __m128 c3 = _mm_loadu_ps(in.m_Data + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(out.m_Data, c0);
    _mm_storeu_ps(out.m_Data + 4, c1);
    _mm_storeu_ps(out.m_Data + 8, c2);
    _mm_storeu_ps(out.m_Data + 12, c3);
}

namespace
{
// Transforms four packed points (12 floats) at once: the points are turned into one register
// per coordinate (5 shuffles), combined with the broadcast matrix elements in the order of
// MultiplyPoint3 (so the results match it exactly), and turned back (6 shuffles). All four are
// loaded before any store, which keeps in-place use correct.
template<bool kTranslate> inline void TransformFourPacked(const __m128 (&m)[12], const float* in, float* out)
{
    const __m128 a = _mm_loadu_ps(in);     // x0 y0 z0 x1
    const __m128 b = _mm_loadu_ps(in + 4); // y1 z1 x2 y2
    const __m128 c = _mm_loadu_ps(in + 8); // z2 x3 y3 z3

    const __m128 bc = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2)); // x2 y2 x3 y3
    const __m128 ab = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1)); // y0 z0 y1 z1
    const __m128 x = _mm_shuffle_ps(a, bc, _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 y = _mm_shuffle_ps(ab, bc, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128 z = _mm_shuffle_ps(ab, c, _MM_SHUFFLE(3, 0, 3, 1));

    // m[0] to m[2] are the broadcast elements of column 0, m[3] to m[5] of column 1, m[6] to m[8]
    // of column 2, and m[9] to m[11] the translation. The additions must keep this order, since
    // float sums depend on it.
    __m128 ox = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[0], x), _mm_mul_ps(m[3], y)), _mm_mul_ps(m[6], z));
    __m128 oy = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[1], x), _mm_mul_ps(m[4], y)), _mm_mul_ps(m[7], z));
    __m128 oz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m[2], x), _mm_mul_ps(m[5], y)), _mm_mul_ps(m[8], z));
    if (kTranslate)
    {
        ox = _mm_add_ps(ox, m[9]);
        oy = _mm_add_ps(oy, m[10]);
        oz = _mm_add_ps(oz, m[11]);
    }

    const __m128 xy = _mm_shuffle_ps(ox, oy, _MM_SHUFFLE(2, 0, 2, 0));       // x0 x2 y0 y2
    const __m128 zx = _mm_shuffle_ps(oz, ox, _MM_SHUFFLE(3, 1, 2, 0));       // z0 z2 x1 x3
    const __m128 yz = _mm_shuffle_ps(oy, oz, _MM_SHUFFLE(3, 1, 3, 1));       // y1 y3 z1 z3
    _mm_storeu_ps(out, _mm_shuffle_ps(xy, zx, _MM_SHUFFLE(2, 0, 2, 0)));     // x0 y0 z0 x1
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(yz, xy, _MM_SHUFFLE(3, 1, 2, 0))); // y1 z1 x2 y2
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(zx, yz, _MM_SHUFFLE(3, 1, 3, 1))); // z2 x3 y3 z3
}

template<bool kTranslate> inline void TransformOne(const Matrix4x4f& m, const float* in, float* out)
{
    // The coordinates are copied first, so writing out[0] cannot disturb the later sums when in
    // and out are the same.
    const float x = in[0], y = in[1], z = in[2];
    const float* d = m.m_Data;
    float ox = d[0] * x + d[4] * y + d[8] * z;
    float oy = d[1] * x + d[5] * y + d[9] * z;
    float oz = d[2] * x + d[6] * y + d[10] * z;
    if (kTranslate)
    {
        ox += d[12];
        oy += d[13];
        oz += d[14];
    }
    out[0] = ox;
    out[1] = oy;
    out[2] = oz;
}

template<bool kTranslate>
void TransformPackedPoints(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, size_t count)
{
    const float* d = matrix.m_Data;
    // Skips elements 3, 7, 11 and 15: the last row takes no part, and no division by w follows.
    const __m128 m[12] = {_mm_set1_ps(d[0]),  _mm_set1_ps(d[1]),  _mm_set1_ps(d[2]),  _mm_set1_ps(d[4]),
                          _mm_set1_ps(d[5]),  _mm_set1_ps(d[6]),  _mm_set1_ps(d[8]),  _mm_set1_ps(d[9]),
                          _mm_set1_ps(d[10]), _mm_set1_ps(d[12]), _mm_set1_ps(d[13]), _mm_set1_ps(d[14])};

    // Treats the arrays as plain floats, which requires Vector3f to be three floats without
    // padding.
    const float* src = reinterpret_cast<const float*>(in);
    float* dst = reinterpret_cast<float*>(out);
    size_t i = 0;
    // Written as i + 4 <= count because count - 4 would wrap round for unsigned counts below 4.
    // Ten points make two blocks of four, and the loop below takes the last two.
    for (; i + 4 <= count; i += 4)
        TransformFourPacked<kTranslate>(m, src + i * 3, dst + i * 3);
    for (; i < count; ++i)
        TransformOne<kTranslate>(matrix, src + i * 3, dst + i * 3);
}

// One point of a strided array: the matrix columns weighted by the broadcast coordinates, in
// the order of MultiplyPoint3. Exactly 12 bytes are read and written, so neighbouring vertex
// data is untouched and the last element may end the buffer.
template<bool kTranslate>
inline void TransformOneStrided(const __m128& c0, const __m128& c1, const __m128& c2, const __m128& c3, const float* in,
                                float* out)
{
    __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_load1_ps(in)), _mm_mul_ps(c1, _mm_load1_ps(in + 1))),
                          _mm_mul_ps(c2, _mm_load1_ps(in + 2)));
    if (kTranslate)
        r = _mm_add_ps(r, c3);
    // Stores x and y. The next line moves z to the lowest lane and stores it alone, so the fourth
    // lane never reaches memory.
    _mm_storel_pi(reinterpret_cast<__m64*>(out), r);
    _mm_store_ss(out + 2, _mm_movehl_ps(r, r));
}

template<bool kTranslate>
void TransformStridedPoints(const Matrix4x4f& matrix, const Vector3f* in, size_t inStride, Vector3f* out,
                            size_t outStride, size_t count)
{
    const __m128 c0 = _mm_loadu_ps(matrix.m_Data);
    const __m128 c1 = _mm_loadu_ps(matrix.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(matrix.m_Data + 12);
    // Byte pointers, because the strides are in bytes: positions inside 32-byte vertices use a
    // stride of 32.
    const char* src = reinterpret_cast<const char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    size_t i = 0;
    // Each element's input is read before its output is written, so in may equal out (with
    // equal strides).
    for (; i + 4 <= count; i += 4)
    {
        TransformOneStrided<kTranslate>(c0, c1, c2, c3, reinterpret_cast<const float*>(src),
                                        reinterpret_cast<float*>(dst));
        TransformOneStrided<kTranslate>(c0, c1, c2, c3, reinterpret_cast<const float*>(src + inStride),
                                        reinterpret_cast<float*>(dst + outStride));
        TransformOneStrided<kTranslate>(c0, c1, c2, c3, reinterpret_cast<const float*>(src + 2 * inStride),
                                        reinterpret_cast<float*>(dst + 2 * outStride));
        TransformOneStrided<kTranslate>(c0, c1, c2, c3, reinterpret_cast<const float*>(src + 3 * inStride),
                                        reinterpret_cast<float*>(dst + 3 * outStride));
        src += 4 * inStride;
        dst += 4 * outStride;
    }
    // Takes the zero to three elements left over from the blocks of four.
    for (; i < count; ++i)
    {
        TransformOneStrided<kTranslate>(c0, c1, c2, c3, reinterpret_cast<const float*>(src),
                                        reinterpret_cast<float*>(dst));
        src += inStride;
        dst += outStride;
    }
}
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    // Without the translation, as suits directions and offsets. Lengths follow the matrix's scale;
    // nothing is normalised.
    TransformPackedPoints<false>(m, in, out, count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    TransformStridedPoints<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    // With the translation, as suits positions. The last matrix row is ignored, so projection
    // matrices need PerspectiveMultiplyPoint3.
    TransformPackedPoints<true>(m, in, out, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride,
                        size_t count)
{
    TransformStridedPoints<true>(m, in, inStride, out, outStride, count);
}

bool MatricesNearlyEqual(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The tolerance is absolute and applies to each element alone, whatever its size. NaN on
    // either side counts as unequal.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= tolerance))
            return false;
    return true;
}

TransformType ClassifyMatrixScale(const Matrix4x4f& m, float tolerance)
{
    // The lengths of the axis columns are the scale factors. A length carries no sign, so a
    // mirroring scale of -1 looks like 1.
    const float lengthX = Magnitude(m.GetAxisX());
    const float lengthY = Magnitude(m.GetAxisY());
    const float lengthZ = Magnitude(m.GetAxisZ());
    float minLength = lengthX < lengthY ? lengthX : lengthY;
    minLength = minLength < lengthZ ? minLength : lengthZ;
    float maxLength = lengthX > lengthY ? lengthX : lengthY;
    maxLength = maxLength > lengthZ ? maxLength : lengthZ;

    if (minLength < 1.0f - tolerance || maxLength > 1.0f + tolerance)
    {
        // Compares the lengths by ratio, so the tolerance is relative here. With tolerance 0.01,
        // lengths 2, 2 and 2.01 (ratio 1.005) are uniform, and 2, 2 and 3 are not. The zero check
        // avoids a division by zero and makes a flattened axis count as non-uniform.
        if (minLength != 0.0f && maxLength / minLength < 1.0f + tolerance)
            return kScaleUniform;
        return kScaleNonUniform;
    }
    return kScaleNone;
}
