using System;
using System.Globalization;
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
        public static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                                            float maxMagnitudeDelta)
        {
            return INTERNAL_CALL_RotateTowards(ref current, ref target, maxRadiansDelta, maxMagnitudeDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 INTERNAL_CALL_RotateTowards(ref Vector3 current, ref Vector3 target,
                                                                  float maxRadiansDelta, float maxMagnitudeDelta);

        /// <summary>
        /// The tolerance of the equality operators: vectors whose difference has a squared
        /// length below the square of this value compare equal.
        /// </summary>
        public const float kEpsilon = 1E-05f;

        /// <summary>(0, -1, 0).</summary>
        public static Vector3 down { get { return new Vector3(0, -1, 0); } }

        /// <summary>(-1, 0, 0).</summary>
        public static Vector3 left { get { return new Vector3(-1, 0, 0); } }

        /// <summary>(0, 0, -1).</summary>
        public static Vector3 back { get { return new Vector3(0, 0, -1); } }

        /// <summary>The vector (x, y, 0).</summary>
        public Vector3(float x, float y)
        {
            this.x = x;
            this.y = y;
            z = 0;
        }

        /// <summary>
        /// The component by index: 0 is x, 1 y, 2 z; any other index throws
        /// <see cref="IndexOutOfRangeException"/>.
        /// </summary>
        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return x;
                    case 1: return y;
                    case 2: return z;
                    default: throw new IndexOutOfRangeException("Invalid Vector3 index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    default: throw new IndexOutOfRangeException("Invalid Vector3 index!");
                }
            }
        }

        /// <summary>Sets the three components.</summary>
        public void Set(float newX, float newY, float newZ)
        {
            x = newX;
            y = newY;
            z = newZ;
        }

        /// <summary>
        /// The vector with length 1 in the same direction; the zero vector when the length is
        /// 1e-5 or less. The vector itself is unchanged.
        /// </summary>
        public Vector3 normalized { get { return Normalize(this); } }

        /// <summary>Makes this vector length 1 (zero when its length is 1e-5 or less).</summary>
        public void Normalize() { this = Normalize(this); }

        /// <summary>
        /// <paramref name="value"/> with length 1 in the same direction; the zero vector when its
        /// length is 1e-5 or less.
        /// </summary>
        public static Vector3 Normalize(Vector3 value)
        {
            float length = Magnitude(value);
            return length > kEpsilon ? value / length : zero;
        }

        /// <summary>The length of <paramref name="a"/>.</summary>
        public static float Magnitude(Vector3 a) { return (float)Math.Sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

        /// <summary>The squared length of <paramref name="a"/> (cheaper than its length).</summary>
        public static float SqrMagnitude(Vector3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }

        /// <summary>The distance between the points <paramref name="a"/> and <paramref name="b"/>.</summary>
        public static float Distance(Vector3 a, Vector3 b) { return Magnitude(a - b); }

        /// <summary>
        /// The point from <paramref name="a"/> (t = 0) to <paramref name="b"/> (t = 1) on the line
        /// between them; <paramref name="t"/> is clamped into [0, 1].
        /// </summary>
        public static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf.Clamp01(t)); }

        /// <summary>
        /// As <see cref="Lerp"/>, with <paramref name="t"/> not clamped: outside [0, 1] the
        /// line goes on beyond the two points.
        /// </summary>
        public static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t)
        {
            return new Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
        }

        /// <summary>
        /// <paramref name="current"/> moved straight towards <paramref name="target"/> by at most
        /// <paramref name="maxDistanceDelta"/>; the target itself once it is that close. A
        /// negative delta moves away.
        /// </summary>
        public static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
        {
            Vector3 toTarget = target - current;
            float lengthSquared = toTarget.sqrMagnitude;
            if (lengthSquared <= maxDistanceDelta * maxDistanceDelta)
                return target;
            float length = (float)Math.Sqrt(lengthSquared);
            return length > kEpsilon ? current + toTarget / length * maxDistanceDelta : current;
        }

        /// <summary>The component-wise product of <paramref name="a"/> and <paramref name="b"/>.</summary>
        public static Vector3 Scale(Vector3 a, Vector3 b) { return new Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }

        /// <summary>Multiplies each component by the matching component of <paramref name="scale"/>.</summary>
        public void Scale(Vector3 scale)
        {
            x *= scale.x;
            y *= scale.y;
            z *= scale.z;
        }

        /// <summary>
        /// <paramref name="vector"/> projected onto the line along <paramref name="onNormal"/>
        /// (any length); the zero vector when <paramref name="onNormal"/> is nearly zero.
        /// </summary>
        public static Vector3 Project(Vector3 vector, Vector3 onNormal)
        {
            float lengthSquared = Dot(onNormal, onNormal);
            if (lengthSquared < Mathf.Epsilon)
                return zero;
            return onNormal * Dot(vector, onNormal) / lengthSquared;
        }

        /// <summary>
        /// <paramref name="vector"/> projected onto the plane through the origin whose normal is
        /// <paramref name="planeNormal"/>: what is left after removing its part along the normal.
        /// </summary>
        public static Vector3 ProjectOnPlane(Vector3 vector, Vector3 planeNormal)
        {
            return vector - Project(vector, planeNormal);
        }

        /// <summary>
        /// <paramref name="inDirection"/> mirrored off the plane whose unit normal is
        /// <paramref name="inNormal"/>, as a ball bounces off a wall.
        /// </summary>
        public static Vector3 Reflect(Vector3 inDirection, Vector3 inNormal)
        {
            return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
        }

        /// <summary>
        /// The angle in degrees between the two directions, 0 to 180; 0 when either vector is
        /// nearly zero.
        /// </summary>
        public static float Angle(Vector3 from, Vector3 to)
        {
            float lengths = (float)Math.Sqrt(SqrMagnitude(from) * SqrMagnitude(to));
            if (lengths < 1E-15f)
                return 0.0f;
            float cosine = Mathf.Clamp(Dot(from, to) / lengths, -1.0f, 1.0f);
            return (float)Math.Acos(cosine) * Mathf.Rad2Deg;
        }

        /// <summary>
        /// <paramref name="current"/> moved one step of <see cref="Time.deltaTime"/> towards
        /// <paramref name="target"/> along a critically damped spring that takes about
        /// <paramref name="smoothTime"/> seconds to arrive (see
        /// <see cref="Mathf.SmoothDamp(float, float, ref float, float, float, float)"/>);
        /// <paramref name="currentVelocity"/> carries the velocity from call to call.
        /// </summary>
        public static Vector3 SmoothDamp(Vector3 current, Vector3 target, ref Vector3 currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, Mathf.Infinity, Time.deltaTime);
        }

        /// <summary>As the four-argument form, never faster than <paramref name="maxSpeed"/>.</summary>
        public static Vector3 SmoothDamp(Vector3 current, Vector3 target, ref Vector3 currentVelocity, float smoothTime,
                                     float maxSpeed)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        /// <summary>
        /// One step of <paramref name="deltaTime"/> seconds along the spring: the distance left is
        /// limited to <paramref name="maxSpeed"/> × <paramref name="smoothTime"/>, and a step that
        /// would pass the target stops on it, at rest.
        /// </summary>
        public static Vector3 SmoothDamp(Vector3 current, Vector3 target, ref Vector3 currentVelocity, float smoothTime,
                                     float maxSpeed, float deltaTime)
        {
            smoothTime = Math.Max(0.0001f, smoothTime);
            float omega = 2.0f / smoothTime;
            float x = omega * deltaTime;
            float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
            Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
            Vector3 goal = target;
            target = current - change;
            Vector3 push = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * push) * decay;
            Vector3 result = target + (change + push) * decay;
            if (Dot(goal - current, result - goal) > 0.0f)
            {
                result = goal;
                currentVelocity = Vector3.zero;
            }
            return result;
        }

        /// <summary>
        /// <paramref name="vector"/> shortened to <paramref name="maxLength"/> when it is longer;
        /// otherwise unchanged.
        /// </summary>
        public static Vector3 ClampMagnitude(Vector3 vector, float maxLength)
        {
            if (vector.sqrMagnitude > maxLength * maxLength)
                return vector.normalized * maxLength;
            return vector;
        }

        /// <summary>The smaller of each pair of components.</summary>
        public static Vector3 Min(Vector3 a, Vector3 b)
        {
            return new Vector3(Math.Min(a.x, b.x), Math.Min(a.y, b.y), Math.Min(a.z, b.z));
        }

        /// <summary>The larger of each pair of components.</summary>
        public static Vector3 Max(Vector3 a, Vector3 b)
        {
            return new Vector3(Math.Max(a.x, b.x), Math.Max(a.y, b.y), Math.Max(a.z, b.z));
        }

        /// <summary>
        /// Whether the vectors are nearly equal: the squared length of their difference is below
        /// <see cref="kEpsilon"/> squared.
        /// </summary>
        public static bool operator ==(Vector3 a, Vector3 b) { return SqrMagnitude(a - b) < kEpsilon * kEpsilon; }

        /// <summary>The opposite of <c>==</c>.</summary>
        public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }

        /// <summary>
        /// Whether <paramref name="other"/> is a <see cref="Vector3"/> with exactly the same
        /// components (unlike <c>==</c>, no tolerance).
        /// </summary>
        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 v = (Vector3)other;
            return x.Equals(v.x) && y.Equals(v.y) && z.Equals(v.z);
        }

        /// <summary>A hash of the three components, consistent with <see cref="Equals"/>.</summary>
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }

        /// <summary>"(x, y, z)" with one decimal each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "({0:F1}, {1:F1}, {2:F1})", x, y, z);
        }

        /// <summary>"(x, y, z)" with each component in the given number format.</summary>
        public string ToString(string format)
        {
            return String.Format(CultureInfo.InvariantCulture, "({0}, {1}, {2})",
                                 x.ToString(format, CultureInfo.InvariantCulture),
                                 y.ToString(format, CultureInfo.InvariantCulture),
                                 z.ToString(format, CultureInfo.InvariantCulture));
        }
    }
}
