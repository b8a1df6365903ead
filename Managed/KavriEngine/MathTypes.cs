using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The math values of scripts. Each has the memory layout of the engine's own value type
    // (32-bit words in declaration order), so that serialized script fields are read and
    // written in place as that value.
    [Serializable]
    public struct Vector2
    {
        public float x;
        public float y;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }
    }

    [Serializable]
    public struct Vector3
    {
        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public static Vector3 zero { get { return new Vector3(0, 0, 0); } }
        public static Vector3 one { get { return new Vector3(1, 1, 1); } }
        public static Vector3 up { get { return new Vector3(0, 1, 0); } }
        public static Vector3 forward { get { return new Vector3(0, 0, 1); } }
        public static Vector3 right { get { return new Vector3(1, 0, 0); } }

        public float magnitude { get { return (float)Math.Sqrt(x * x + y * y + z * z); } }
        public float sqrMagnitude { get { return x * x + y * y + z * z; } }

        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
        public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator *(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }
        public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

        public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

        public static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        }

        // Spherical interpolation of direction and length; t is clamped into [0, 1].
        public static Vector3 Slerp(Vector3 from, Vector3 to, float t)
        {
            return INTERNAL_CALL_Slerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 from, ref Vector3 to, float t);

        // Normalizes normal and makes tangent (and binormal) normalized and orthogonal to it.
        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent)
        {
            INTERNAL_CALL_Internal_OrthoNormalize2(ref normal, ref tangent);
        }

        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent, ref Vector3 binormal)
        {
            INTERNAL_CALL_Internal_OrthoNormalize3(ref normal, ref tangent, ref binormal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c);

        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta)
        {
            return INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxMagnitudeDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
    }

    [Serializable]
    public struct Vector4
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Vector4(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }
    }

    [Serializable]
    public struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }

        public static Quaternion operator *(Quaternion a, Quaternion b)
        {
            return new Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                                  a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
        }

        // The point rotated by the (unit) quaternion.
        public static Vector3 operator *(Quaternion q, Vector3 v)
        {
            Vector3 u = new Vector3(q.x, q.y, q.z);
            Vector3 t = 2.0f * Vector3.Cross(u, v);
            return v + q.w * t + Vector3.Cross(u, t);
        }

        // The rotation by angle degrees about axis; the identity for a zero axis.
        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            return INTERNAL_CALL_AngleAxis(angle, ref axis);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);

        // The rotation by angle radians about axis.
        public static Quaternion AxisAngle(Vector3 axis, float angle)
        {
            return INTERNAL_CALL_AxisAngle(ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle);

        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection, ref Vector3 toDirection);

        public static Quaternion LookRotation(Vector3 forward)
        {
            return LookRotation(forward, Vector3.up);
        }

        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards)
        {
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);

        // t is clamped into [0, 1].
        public static Quaternion Slerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Slerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);

        // t as given: beyond [0, 1] the rotation is extrapolated.
        public static Quaternion SlerpUnclamped(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_UnclampedSlerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_UnclampedSlerp(ref Quaternion from, ref Quaternion to, float t);

        // Takes the shorter way; t is clamped into [0, 1].
        public static Quaternion Lerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Lerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion from, ref Quaternion to, float t);

        // The conjugate: the inverse of a unit quaternion.
        public static Quaternion Inverse(Quaternion rotation)
        {
            return INTERNAL_CALL_Inverse(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);

        private const float kRadiansToDegrees = 57.29578f;
        private const float kDegreesToRadians = 0.01745329f;

        // In degrees.
        public Vector3 eulerAngles
        {
            get { return Internal_ToEulerRad(this) * kRadiansToDegrees; }
            set { this = Internal_FromEulerRad(value * kDegreesToRadians); }
        }

        public static Quaternion Euler(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * kDegreesToRadians);
        }

        public static Quaternion Euler(Vector3 euler)
        {
            return Internal_FromEulerRad(euler * kDegreesToRadians);
        }

        private static Vector3 Internal_ToEulerRad(Quaternion rotation)
        {
            return INTERNAL_CALL_Internal_ToEulerRad(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Internal_ToEulerRad(ref Quaternion rotation);

        private static Quaternion Internal_FromEulerRad(Vector3 euler)
        {
            return INTERNAL_CALL_Internal_FromEulerRad(ref euler);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Internal_FromEulerRad(ref Vector3 euler);

        // The angle in degrees and the unit axis of the rotation.
        public void ToAngleAxis(out float angle, out Vector3 axis)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref this, out axis, out angle);
            angle *= kRadiansToDegrees;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis, out float angle);
    }

    [Serializable]
    public struct Rect
    {
        private float m_XMin;
        private float m_YMin;
        private float m_Width;
        private float m_Height;

        public Rect(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }
    }

    // Column by column: the element of row r and column c is word r + 4c.
    [Serializable]
    public struct Matrix4x4
    {
        public float m00;
        public float m10;
        public float m20;
        public float m30;
        public float m01;
        public float m11;
        public float m21;
        public float m31;
        public float m02;
        public float m12;
        public float m22;
        public float m32;
        public float m03;
        public float m13;
        public float m23;
        public float m33;

        public static Matrix4x4 identity
        {
            get
            {
                Matrix4x4 m = new Matrix4x4();
                m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
                return m;
            }
        }

        // The inverse; a singular matrix gives what the inversion left of it.
        public Matrix4x4 inverse { get { return INTERNAL_CALL_Inverse(ref this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_Inverse(ref Matrix4x4 m);

        // False (and result undefined) when m is singular.
        public static bool Invert(Matrix4x4 m, out Matrix4x4 result)
        {
            return INTERNAL_CALL_Invert(ref m, out result);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Invert(ref Matrix4x4 m, out Matrix4x4 result);

        public Matrix4x4 transpose { get { return INTERNAL_CALL_Transpose(ref this); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_Transpose(ref Matrix4x4 m);

        // Within 0.00001 of the identity in every element.
        public extern bool isIdentity { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s)
        {
            return INTERNAL_CALL_TRS(ref pos, ref q, ref s);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Matrix4x4 INTERNAL_CALL_TRS(ref Vector3 pos, ref Quaternion q, ref Vector3 s);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    }

    // A half-line from origin along direction (kept normalized).
    public struct Ray
    {
        private Vector3 m_Origin;
        private Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            float length = direction.magnitude;
            m_Direction = length > 0.00001f ? direction / length : Vector3.zero;
        }

        public Vector3 origin { get { return m_Origin; } set { m_Origin = value; } }
        public Vector3 direction { get { return m_Direction; } }

        public Vector3 GetPoint(float distance)
        {
            return m_Origin + m_Direction * distance;
        }
    }

    [Serializable]
    public struct Bounds
    {
        private Vector3 m_Center;
        private Vector3 m_Extents;

        public Bounds(Vector3 center, Vector3 size)
        {
            m_Center = center;
            m_Extents = new Vector3(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
        }

        public Vector3 center { get { return m_Center; } set { m_Center = value; } }
        public Vector3 extents { get { return m_Extents; } set { m_Extents = value; } }

        public bool Contains(Vector3 point)
        {
            return INTERNAL_CALL_Internal_Contains(ref this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_Contains(ref Bounds bounds, ref Vector3 point);

        // 0 inside the box.
        public float SqrDistance(Vector3 point)
        {
            return INTERNAL_CALL_Internal_SqrDistance(ref this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float INTERNAL_CALL_Internal_SqrDistance(ref Bounds bounds, ref Vector3 point);

        public bool IntersectRay(Ray ray)
        {
            float distance;
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref this, out distance);
        }

        // distance: how far along the ray it enters the box.
        public bool IntersectRay(Ray ray, out float distance)
        {
            return INTERNAL_CALL_Internal_IntersectRay(ref ray, ref this, out distance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_IntersectRay(ref Ray ray, ref Bounds bounds, out float distance);

        public Vector3 ClosestPoint(Vector3 point)
        {
            return INTERNAL_CALL_Internal_GetClosestPoint(ref this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Internal_GetClosestPoint(ref Bounds bounds, ref Vector3 point);
    }

    [Serializable]
    public struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;

        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }
    }

    [Serializable]
    public struct Color32
    {
        public byte r;
        public byte g;
        public byte b;
        public byte a;

        public Color32(byte r, byte g, byte b, byte a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }
    }

    [Serializable]
    public struct LayerMask
    {
        private int m_Mask;

        public int value { get { return m_Mask; } set { m_Mask = value; } }
    }
}
