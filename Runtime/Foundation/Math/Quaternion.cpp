#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float halfAngle = angle * 0.5f;
    const float s = std::sin(halfAngle);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

namespace
{
// The rotation matrix of q written into a column-major array with the given column stride
// (3 for a 3x3, 4 for a 4x4).
template<int kStride> void WriteRotation(const Quaternionf& q, float* m)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx2 = q.x * x2, yy2 = q.y * y2, zz2 = q.z * z2;
    const float xy2 = q.x * y2, xz2 = q.x * z2, yz2 = q.y * z2;
    const float wx2 = q.w * x2, wy2 = q.w * y2, wz2 = q.w * z2;

    m[0] = 1.0f - (yy2 + zz2);
    m[1] = xy2 + wz2;
    m[2] = xz2 - wy2;

    m[kStride + 0] = xy2 - wz2;
    m[kStride + 1] = 1.0f - (xx2 + zz2);
    m[kStride + 2] = yz2 + wx2;

    m[2 * kStride + 0] = xz2 + wy2;
    m[2 * kStride + 1] = yz2 - wx2;
    m[2 * kStride + 2] = 1.0f - (xx2 + yy2);
}

// Shoemake's method: the largest of w, x, y, z is derived from the diagonal first, which keeps
// the square root away from zero.
Quaternionf RotationToQuaternion(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                                 float m22)
{
    Quaternionf q;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m21 - m12) * s;
        q.y = (m02 - m20) * s;
        q.z = (m10 - m01) * s;
    }
    else
    {
        const float m[3][3] = {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}};
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m11 > m00)
            i = 1;
        if (m22 > m[i][i])
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];

        float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m[k][j] - m[j][k]) * s;
        q[j] = (m[j][i] + m[i][j]) * s;
        q[k] = (m[k][i] + m[i][k]) * s;
    }
    return Normalize(q);
}

// Adds or subtracts one turn once so that the angle lies in [-0.0001, 2π - 0.0001].
float WrapAngle(float angle)
{
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m) { WriteRotation<3>(q, m.m_Data); }

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& m)
{
    WriteRotation<4>(q, m.m_Data);
    m.m_Data[3] = 0.0f;
    m.m_Data[7] = 0.0f;
    m.m_Data[11] = 0.0f;
    m.m_Data[12] = 0.0f;
    m.m_Data[13] = 0.0f;
    m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    q = RotationToQuaternion(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), m.Get(2, 0),
                             m.Get(2, 1), m.Get(2, 2));
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    q = RotationToQuaternion(m.Get(0, 0), m.Get(0, 1), m.Get(0, 2), m.Get(1, 0), m.Get(1, 1), m.Get(1, 2), m.Get(2, 0),
                             m.Get(2, 1), m.Get(2, 2));
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    const float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    const float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);

    // qy·qx, then times qz: z is applied first, then x, then y.
    const Quaternionf yx(cy * sx, cx * sy, -sx * sy, cy * cx);
    return Quaternionf(yx.x * cz + yx.y * sz, yx.y * cz - yx.x * sz, yx.w * sz + yx.z * cz, yx.w * cz - yx.z * sz);
}

Vector3f RotationMatrixToEuler(const Matrix3x3f& matrix)
{
    const float m12 = matrix.Get(1, 2);
    if (m12 < 0.999f)
    {
        if (m12 > -0.999f)
        {
            return Vector3f(WrapAngle(std::asin(-m12)), WrapAngle(std::atan2(matrix.Get(0, 2), matrix.Get(2, 2))),
                            WrapAngle(std::atan2(matrix.Get(1, 0), matrix.Get(1, 1))));
        }
        // Looking straight up or down, only the sum of the y and z rotations is defined: it
        // all goes into y.
        return Vector3f(kHalfPI, WrapAngle(std::atan2(matrix.Get(0, 1), matrix.Get(0, 0))), 0.0f);
    }
    return Vector3f(4.71238899f, WrapAngle(std::atan2(-matrix.Get(0, 1), matrix.Get(0, 0))), 0.0f);
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return RotationMatrixToEuler(m);
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float dot = Dot(a, b);
    Quaternionf target = b;
    // q and -q are the same rotation: take the shorter arc.
    if (dot < 0.0f)
    {
        dot = -dot;
        target = -target;
    }

    if (dot < 0.95f)
    {
        const float angle = std::acos(dot);
        const float invSin = 1.0f / std::sin(angle);
        const float wa = std::sin((1.0f - t) * angle);
        const float wb = std::sin(t * angle);
        return (a * wa + target * wb) * invSin;
    }

    // Nearly equal: the sine ratio loses precision, a normalised linear blend does not.
    if (Dot(a, target) < 0.0f)
        target = -target;
    return Normalize(a + (target - a) * t);
}

bool LookBasisToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    const float viewLength = Magnitude(view);
    if (viewLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;

    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < Vector3f::epsilon)
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;

    // Written so that NaN input (which passes every length test above) fails here too
    // instead of producing a NaN basis reported as success.
    const Vector3f y = Cross(z, x);
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) <= 1e-6f))
        return false;

    out.SetBasis(x, y, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookBasisToMatrix(view, up, m))
        return false;
    MatrixToQuaternion(m, q);
    return true;
}

Quaternionf FromToQuaternionChecked(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
        return Quaternionf::identity();

    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

float QuaternionAngle(const Quaternionf& a, const Quaternionf& b)
{
    const float dot = std::fabs(Dot(a, b));
    return 2.0f * std::acos(dot < 1.0f ? dot : 1.0f);
}
