using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>A four-component vector: x, y, z and w.</summary>
    [Serializable]
    public struct Vector4
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>The x component.</summary>
        public float x;

        /// <summary>The y component.</summary>
        public float y;

        /// <summary>The z component.</summary>
        public float z;

        /// <summary>The w component.</summary>
        public float w;

        /// <summary>The vector (x, y, z, w).</summary>
        public Vector4(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        /// <summary>
        /// The tolerance of the equality operators: vectors whose difference has a squared
        /// length below the square of this value compare equal.
        /// </summary>
        public const float kEpsilon = 1E-05f;

        /// <summary>(0, 0, 0, 0).</summary>
        public static Vector4 zero { get { return new Vector4(0, 0, 0, 0); } }

        /// <summary>(1, 1, 1, 1).</summary>
        public static Vector4 one { get { return new Vector4(1, 1, 1, 1); } }

        /// <summary>The length of the vector.</summary>
        public float magnitude { get { return (float)Math.Sqrt(Dot(this, this)); } }

        /// <summary>The squared length (cheaper than <see cref="magnitude"/>).</summary>
        public float sqrMagnitude { get { return Dot(this, this); } }

        /// <summary>
        /// The vector with length 1 in the same direction; the zero vector when the length is
        /// 1e-5 or less.
        /// </summary>
        public Vector4 normalized
        {
            get
            {
                float length = magnitude;
                return length > kEpsilon ? this / length : zero;
            }
        }

        /// <summary>The sum, component by component.</summary>
        public static Vector4 operator +(Vector4 a, Vector4 b)
        {
            return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
        }

        /// <summary>The difference, component by component.</summary>
        public static Vector4 operator -(Vector4 a, Vector4 b)
        {
            return new Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
        }

        /// <summary>The vector pointing the other way.</summary>
        public static Vector4 operator -(Vector4 a) { return new Vector4(-a.x, -a.y, -a.z, -a.w); }

        /// <summary>Each component times <paramref name="d"/>.</summary>
        public static Vector4 operator *(Vector4 a, float d) { return new Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }

        /// <summary>Each component times <paramref name="d"/>.</summary>
        public static Vector4 operator *(float d, Vector4 a) { return a * d; }

        /// <summary>Each component divided by <paramref name="d"/>.</summary>
        public static Vector4 operator /(Vector4 a, float d) { return new Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }

        /// <summary>
        /// Whether the vectors are nearly equal: the squared length of their difference is below
        /// <see cref="kEpsilon"/> squared.
        /// </summary>
        public static bool operator ==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude < kEpsilon * kEpsilon; }

        /// <summary>The opposite of <c>==</c>.</summary>
        public static bool operator !=(Vector4 a, Vector4 b) { return !(a == b); }

        /// <summary>The vector (x, y, z, 0).</summary>
        public static implicit operator Vector4(Vector3 v) { return new Vector4(v.x, v.y, v.z, 0); }

        /// <summary>The x, y and z of the vector (w is dropped).</summary>
        public static implicit operator Vector3(Vector4 v) { return new Vector3(v.x, v.y, v.z); }

        /// <summary>The vector (x, y, 0, 0).</summary>
        public static implicit operator Vector4(Vector2 v) { return new Vector4(v.x, v.y, 0, 0); }

        /// <summary>The x and y of the vector.</summary>
        public static implicit operator Vector2(Vector4 v) { return new Vector2(v.x, v.y); }

        /// <summary>The four-component dot product.</summary>
        public static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

        /// <summary>The distance between <paramref name="a"/> and <paramref name="b"/>.</summary>
        public static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude; }

        /// <summary>
        /// The vector from <paramref name="a"/> (t = 0) to <paramref name="b"/> (t = 1);
        /// <paramref name="t"/> is clamped into [0, 1].
        /// </summary>
        public static Vector4 Lerp(Vector4 a, Vector4 b, float t)
        {
            t = Mathf.Clamp01(t);
            return new Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                               a.w + (b.w - a.w) * t);
        }

        /// <summary>The component-wise product of <paramref name="a"/> and <paramref name="b"/>.</summary>
        public static Vector4 Scale(Vector4 a, Vector4 b)
        {
            return new Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
        }

        /// <summary>
        /// Whether <paramref name="other"/> is a <see cref="Vector4"/> with exactly the same
        /// components (unlike <c>==</c>, no tolerance).
        /// </summary>
        public override bool Equals(object other)
        {
            if (!(other is Vector4))
                return false;
            Vector4 v = (Vector4)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z) && w.Equals(v.w);
        }

        /// <summary>A hash of the four components, consistent with <see cref="Equals"/>.</summary>
        public override int GetHashCode()
        {
            return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1);
        }

        /// <summary>"(x, y, z, w)" with one decimal each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
        }
    }
}
