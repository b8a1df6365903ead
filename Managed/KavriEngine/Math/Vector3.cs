using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A 3D vector, point or direction: x, y and z. The world's axes are x right, y up and z
    /// forward.
    /// </summary>
    [Serializable]
    public struct Vector3
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>The x component.</summary>
        public float x;

        /// <summary>The y component.</summary>
        public float y;

        /// <summary>The z component.</summary>
        public float z;

        /// <summary>The vector (x, y, z).</summary>
        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        /// <summary>(0, 0, 0).</summary>
        public static Vector3 zero { get { return new Vector3(0, 0, 0); } }

        /// <summary>(1, 1, 1).</summary>
        public static Vector3 one { get { return new Vector3(1, 1, 1); } }

        /// <summary>(0, 1, 0), the world's up.</summary>
        public static Vector3 up { get { return new Vector3(0, 1, 0); } }

        /// <summary>(0, 0, 1), the world's forward.</summary>
        public static Vector3 forward { get { return new Vector3(0, 0, 1); } }

        /// <summary>(1, 0, 0), the world's right.</summary>
        public static Vector3 right { get { return new Vector3(1, 0, 0); } }

        /// <summary>The length of the vector.</summary>
        public float magnitude { get { return (float)Math.Sqrt(x * x + y * y + z * z); } }

        /// <summary>The squared length: cheaper than <see cref="magnitude"/> for comparing lengths.</summary>
        public float sqrMagnitude { get { return x * x + y * y + z * z; } }

        /// <summary>The component-wise sum.</summary>
        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }

        /// <summary>The component-wise difference.</summary>
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }

        /// <summary>The vector pointing the other way.</summary>
        public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }

        /// <summary>The vector scaled by <paramref name="d"/>.</summary>
        public static Vector3 operator *(Vector3 a, float d) { return new Vector3(a.x * d, a.y * d, a.z * d); }

        /// <summary>The vector scaled by <paramref name="d"/>.</summary>
        public static Vector3 operator *(float d, Vector3 a) { return new Vector3(a.x * d, a.y * d, a.z * d); }

        /// <summary>The vector divided by <paramref name="d"/>.</summary>
        public static Vector3 operator /(Vector3 a, float d) { return new Vector3(a.x / d, a.y / d, a.z / d); }

        /// <summary>
        /// The dot product: the product of the lengths times the cosine of the angle between the
        /// vectors.
        /// </summary>
        public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

        /// <summary>
        /// The cross product: perpendicular to both vectors, as long as the parallelogram they span
        /// is large.
        /// </summary>
        public static Vector3 Cross(Vector3 a, Vector3 b)
        {
            return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        }

        /// <summary>
        /// Interpolates between the vectors along the arc: the direction turns evenly while the
        /// length changes linearly. <paramref name="t"/> is clamped into [0, 1].
        /// </summary>
        public static Vector3 Slerp(Vector3 from, Vector3 to, float t)
        {
            return INTERNAL_CALL_Slerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_Slerp(ref Vector3 from, ref Vector3 to, float t);

        /// <summary>
        /// Makes <paramref name="normal"/> unit length ((1, 0, 0) when nearly zero) and
        /// <paramref name="tangent"/> unit length and perpendicular to it.
        /// </summary>
        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent)
        {
            INTERNAL_CALL_Internal_OrthoNormalize2(ref normal, ref tangent);
        }

        /// <summary>
        /// As the two-vector form, then makes <paramref name="binormal"/> unit length and
        /// perpendicular to both.
        /// </summary>
        public static void OrthoNormalize(ref Vector3 normal, ref Vector3 tangent, ref Vector3 binormal)
        {
            INTERNAL_CALL_Internal_OrthoNormalize3(ref normal, ref tangent, ref binormal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_OrthoNormalize2(ref Vector3 a, ref Vector3 b);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_OrthoNormalize3(ref Vector3 a, ref Vector3 b, ref Vector3 c);

        /// <summary>
        /// <paramref name="current"/> turned towards <paramref name="target"/>'s direction by at
        /// most <paramref name="maxRadiansDelta"/> radians, its length moved towards the target's
        /// by at most <paramref name="maxMagnitudeDelta"/>; a nearly zero vector moves straight.
        /// </summary>
        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta)
        {
            return INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxMagnitudeDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target, float maxRadiansDelta, float maxMagnitudeDelta);
    }
}
