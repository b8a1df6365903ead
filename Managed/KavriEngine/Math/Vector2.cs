using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>A 2D vector or point: x and y.</summary>
    [Serializable]
    public struct Vector2
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>The x component.</summary>
        public float x;

        /// <summary>The y component.</summary>
        public float y;

        /// <summary>
        /// The tolerance of the equality operators: vectors whose difference has a squared
        /// length below the square of this value compare equal.
        /// </summary>
        public const float kEpsilon = 1E-05f;

        /// <summary>The vector (x, y).</summary>
        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        /// <summary>(0, 0).</summary>
        public static Vector2 zero { get { return new Vector2(0, 0); } }

        /// <summary>(1, 1).</summary>
        public static Vector2 one { get { return new Vector2(1, 1); } }

        /// <summary>(0, 1).</summary>
        public static Vector2 up { get { return new Vector2(0, 1); } }

        /// <summary>(0, -1).</summary>
        public static Vector2 down { get { return new Vector2(0, -1); } }

        /// <summary>(-1, 0).</summary>
        public static Vector2 left { get { return new Vector2(-1, 0); } }

        /// <summary>(1, 0).</summary>
        public static Vector2 right { get { return new Vector2(1, 0); } }

        /// <summary>
        /// The component by index: 0 is x, 1 y; any other index throws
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
                    default: throw new IndexOutOfRangeException("Invalid Vector2 index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    default: throw new IndexOutOfRangeException("Invalid Vector2 index!");
                }
            }
        }

        /// <summary>Sets both components.</summary>
        public void Set(float newX, float newY)
        {
            x = newX;
            y = newY;
        }

        /// <summary>The length of the vector.</summary>
        public float magnitude { get { return (float)Math.Sqrt(x * x + y * y); } }

        /// <summary>The squared length (cheaper than <see cref="magnitude"/>).</summary>
        public float sqrMagnitude { get { return x * x + y * y; } }

        /// <summary>
        /// The vector with length 1 in the same direction; the zero vector when the length is
        /// 1e-5 or less. The vector itself is unchanged.
        /// </summary>
        public Vector2 normalized
        {
            get
            {
                Vector2 copy = this;
                copy.Normalize();
                return copy;
            }
        }

        /// <summary>Makes this vector length 1 (zero when its length is 1e-5 or less).</summary>
        public void Normalize()
        {
            float length = magnitude;
            this = length > kEpsilon ? this / length : zero;
        }

        /// <summary>The sum, component by component.</summary>
        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }

        /// <summary>The difference, component by component.</summary>
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }

        /// <summary>The vector pointing the other way.</summary>
        public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }

        /// <summary>Each component times <paramref name="d"/>.</summary>
        public static Vector2 operator *(Vector2 a, float d) { return new Vector2(a.x * d, a.y * d); }

        /// <summary>Each component times <paramref name="d"/>.</summary>
        public static Vector2 operator *(float d, Vector2 a) { return new Vector2(a.x * d, a.y * d); }

        /// <summary>Each component divided by <paramref name="d"/>.</summary>
        public static Vector2 operator /(Vector2 a, float d) { return new Vector2(a.x / d, a.y / d); }

        /// <summary>
        /// Whether the vectors are nearly equal: the squared length of their difference is below
        /// <see cref="kEpsilon"/> squared.
        /// </summary>
        public static bool operator ==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude < kEpsilon * kEpsilon; }

        /// <summary>The opposite of <c>==</c>.</summary>
        public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }

        /// <summary>The 3D vector (x, y, 0).</summary>
        public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0); }

        /// <summary>The x and y of a 3D vector (z is dropped).</summary>
        public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }

        /// <summary>The dot product.</summary>
        public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

        /// <summary>The distance between the points <paramref name="a"/> and <paramref name="b"/>.</summary>
        public static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude; }

        /// <summary>
        /// The point from <paramref name="a"/> (t = 0) to <paramref name="b"/> (t = 1);
        /// <paramref name="t"/> is clamped into [0, 1].
        /// </summary>
        public static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf.Clamp01(t)); }

        /// <summary>As <see cref="Lerp"/>, with <paramref name="t"/> not clamped.</summary>
        public static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t)
        {
            return new Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }

        /// <summary>
        /// <paramref name="current"/> moved straight towards <paramref name="target"/> by at most
        /// <paramref name="maxDistanceDelta"/>; the target itself once it is that close.
        /// </summary>
        public static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta)
        {
            Vector2 toTarget = target - current;
            float lengthSquared = toTarget.sqrMagnitude;
            if (lengthSquared <= maxDistanceDelta * maxDistanceDelta)
                return target;
            float length = (float)Math.Sqrt(lengthSquared);
            return length > kEpsilon ? current + toTarget / length * maxDistanceDelta : current;
        }

        /// <summary>The component-wise product of <paramref name="a"/> and <paramref name="b"/>.</summary>
        public static Vector2 Scale(Vector2 a, Vector2 b) { return new Vector2(a.x * b.x, a.y * b.y); }

        /// <summary>Multiplies each component by the matching component of <paramref name="scale"/>.</summary>
        public void Scale(Vector2 scale)
        {
            x *= scale.x;
            y *= scale.y;
        }

        /// <summary>
        /// <paramref name="inDirection"/> mirrored off the line whose unit normal is
        /// <paramref name="inNormal"/>.
        /// </summary>
        public static Vector2 Reflect(Vector2 inDirection, Vector2 inNormal)
        {
            return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
        }

        /// <summary>
        /// The unsigned angle in degrees between the two directions, 0 to 180; 0 when either
        /// vector is nearly zero.
        /// </summary>
        public static float Angle(Vector2 from, Vector2 to)
        {
            return Vector3.Angle(from, to);
        }

        /// <summary>
        /// <paramref name="current"/> moved one step of <see cref="Time.deltaTime"/> towards
        /// <paramref name="target"/> along a critically damped spring that takes about
        /// <paramref name="smoothTime"/> seconds to arrive (see
        /// <see cref="Mathf.SmoothDamp(float, float, ref float, float, float, float)"/>);
        /// <paramref name="currentVelocity"/> carries the velocity from call to call.
        /// </summary>
        public static Vector2 SmoothDamp(Vector2 current, Vector2 target, ref Vector2 currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, Mathf.Infinity, Time.deltaTime);
        }

        /// <summary>As the four-argument form, never faster than <paramref name="maxSpeed"/>.</summary>
        public static Vector2 SmoothDamp(Vector2 current, Vector2 target, ref Vector2 currentVelocity, float smoothTime,
                                     float maxSpeed)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        /// <summary>
        /// One step of <paramref name="deltaTime"/> seconds along the spring: the distance left is
        /// limited to <paramref name="maxSpeed"/> × <paramref name="smoothTime"/>, and a step that
        /// would pass the target stops on it, at rest.
        /// </summary>
        public static Vector2 SmoothDamp(Vector2 current, Vector2 target, ref Vector2 currentVelocity, float smoothTime,
                                     float maxSpeed, float deltaTime)
        {
            smoothTime = Math.Max(0.0001f, smoothTime);
            float omega = 2.0f / smoothTime;
            float x = omega * deltaTime;
            float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
            Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
            Vector2 goal = target;
            target = current - change;
            Vector2 push = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * push) * decay;
            Vector2 result = target + (change + push) * decay;
            if (Dot(goal - current, result - goal) > 0.0f)
            {
                result = goal;
                currentVelocity = Vector2.zero;
            }
            return result;
        }

        /// <summary>
        /// <paramref name="vector"/> shortened to <paramref name="maxLength"/> when it is longer;
        /// otherwise unchanged.
        /// </summary>
        public static Vector2 ClampMagnitude(Vector2 vector, float maxLength)
        {
            if (vector.sqrMagnitude > maxLength * maxLength)
                return vector.normalized * maxLength;
            return vector;
        }

        /// <summary>The smaller of each pair of components.</summary>
        public static Vector2 Min(Vector2 a, Vector2 b) { return new Vector2(Math.Min(a.x, b.x), Math.Min(a.y, b.y)); }

        /// <summary>The larger of each pair of components.</summary>
        public static Vector2 Max(Vector2 a, Vector2 b) { return new Vector2(Math.Max(a.x, b.x), Math.Max(a.y, b.y)); }

        /// <summary>
        /// Whether <paramref name="other"/> is a <see cref="Vector2"/> with exactly the same
        /// components (unlike <c>==</c>, no tolerance).
        /// </summary>
        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 v = (Vector2)other;
            return x.Equals(v.x) && y.Equals(v.y);
        }

        /// <summary>A hash of both components, consistent with <see cref="Equals"/>.</summary>
        public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }

        /// <summary>"(x, y)" with one decimal each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "({0:F1}, {1:F1})", x, y);
        }
    }
}
