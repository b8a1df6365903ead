using System;
using System.Globalization;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A rotation as a unit quaternion (x, y, z, w). Combine rotations with <c>*</c> and turn
    /// vectors with <c>rotation * vector</c>; build them from angles with <see cref="Euler(float, float, float)"/>
    /// or <see cref="AngleAxis"/>.
    /// </summary>
    [Serializable]
    public struct Quaternion
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>The x component of the vector part; not an angle.</summary>
        public float x;

        /// <summary>The y component of the vector part; not an angle.</summary>
        public float y;

        /// <summary>The z component of the vector part; not an angle.</summary>
        public float z;

        /// <summary>The scalar part: the cosine of half the rotation angle for a unit quaternion.</summary>
        public float w;

        /// <summary>The quaternion (x, y, z, w) as given; a rotation should have length 1.</summary>
        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        /// <summary>No rotation: (0, 0, 0, 1).</summary>
        public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }

        /// <summary>
        /// The rotation <paramref name="b"/> followed by <paramref name="a"/> (the Hamilton product
        /// a·b).
        /// </summary>
        public static Quaternion operator *(Quaternion a, Quaternion b)
        {
            return new Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                                  a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
        }

        /// <summary>
        /// The point or vector <paramref name="v"/> turned by the (unit) rotation
        /// <paramref name="q"/>.
        /// </summary>
        public static Vector3 operator *(Quaternion q, Vector3 v)
        {
            Vector3 u = new Vector3(q.x, q.y, q.z);
            Vector3 t = 2.0f * Vector3.Cross(u, v);
            return v + q.w * t + Vector3.Cross(u, t);
        }

        /// <summary>
        /// The rotation by <paramref name="angle"/> degrees about <paramref name="axis"/> (any
        /// length); the identity for a zero axis.
        /// </summary>
        public static Quaternion AngleAxis(float angle, Vector3 axis)
        {
            return INTERNAL_CALL_AngleAxis(angle, ref axis);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_AngleAxis(float angle, ref Vector3 axis);

        /// <summary>
        /// The rotation by <paramref name="angle"/> radians about <paramref name="axis"/> (any
        /// length); the identity for a zero axis.
        /// </summary>
        public static Quaternion AxisAngle(Vector3 axis, float angle)
        {
            return INTERNAL_CALL_AxisAngle(ref axis, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_AxisAngle(ref Vector3 axis, float angle);

        /// <summary>
        /// The shortest rotation that turns <paramref name="fromDirection"/> onto
        /// <paramref name="toDirection"/>; the identity when either is nearly zero.
        /// </summary>
        public static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection)
        {
            return INTERNAL_CALL_FromToRotation(ref fromDirection, ref toDirection);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_FromToRotation(ref Vector3 fromDirection,
                                                                      ref Vector3 toDirection);

        /// <summary>The rotation that looks along <paramref name="forward"/> with the world's up as up.</summary>
        public static Quaternion LookRotation(Vector3 forward)
        {
            return LookRotation(forward, Vector3.up);
        }

        /// <summary>
        /// The rotation whose z axis points along <paramref name="forward"/> and whose y axis lies
        /// as near <paramref name="upwards"/> as it can. When up is parallel to forward any
        /// rotation onto forward is taken; a zero forward gives the identity (and a log line).
        /// </summary>
        public static Quaternion LookRotation(Vector3 forward, Vector3 upwards)
        {
            return INTERNAL_CALL_LookRotation(ref forward, ref upwards);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_LookRotation(ref Vector3 forward, ref Vector3 upwards);

        /// <summary>
        /// Interpolates along the sphere from <paramref name="from"/> (t = 0) to
        /// <paramref name="to"/> (t = 1) at even angular speed; <paramref name="t"/> is clamped
        /// into [0, 1].
        /// </summary>
        public static Quaternion Slerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Slerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Slerp(ref Quaternion from, ref Quaternion to, float t);

        /// <summary>
        /// As <see cref="Slerp"/> with <paramref name="t"/> as given: beyond [0, 1] the rotation is
        /// extrapolated.
        /// </summary>
        public static Quaternion SlerpUnclamped(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_UnclampedSlerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_UnclampedSlerp(ref Quaternion from, ref Quaternion to, float t);

        /// <summary>
        /// Interpolates component by component the shorter way round and normalizes: faster than
        /// <see cref="Slerp"/>, not at even speed. <paramref name="t"/> is clamped into [0, 1].
        /// </summary>
        public static Quaternion Lerp(Quaternion from, Quaternion to, float t)
        {
            return INTERNAL_CALL_Lerp(ref from, ref to, t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Lerp(ref Quaternion from, ref Quaternion to, float t);

        /// <summary>
        /// The opposite rotation: the conjugate (x, y and z negated), which inverts a unit
        /// quaternion.
        /// </summary>
        public static Quaternion Inverse(Quaternion rotation)
        {
            return INTERNAL_CALL_Inverse(ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_Inverse(ref Quaternion rotation);

        private const float kRadiansToDegrees = 57.29578f;
        private const float kDegreesToRadians = 0.01745329f;

        /// <summary>
        /// The rotation as Euler angles in degrees, each read back between 0 and 360: a turn about z,
        /// then x, then y. Setting it replaces the rotation.
        /// </summary>
        public Vector3 eulerAngles
        {
            get { return Internal_ToEulerRad(this) * kRadiansToDegrees; }
            set { this = Internal_FromEulerRad(value * kDegreesToRadians); }
        }

        /// <summary>
        /// The rotation by <paramref name="z"/> degrees about z, then <paramref name="x"/> about x,
        /// then <paramref name="y"/> about y.
        /// </summary>
        public static Quaternion Euler(float x, float y, float z)
        {
            return Internal_FromEulerRad(new Vector3(x, y, z) * kDegreesToRadians);
        }

        /// <summary>The rotation by the Euler angles in degrees (z, then x, then y).</summary>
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

        /// <summary>
        /// The rotation's angle in degrees and its unit axis; for no rotation, angle 0 about
        /// (1, 0, 0).
        /// </summary>
        public void ToAngleAxis(out float angle, out Vector3 axis)
        {
            INTERNAL_CALL_Internal_ToAxisAngleRad(ref this, out axis, out angle);
            angle *= kRadiansToDegrees;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_ToAxisAngleRad(ref Quaternion q, out Vector3 axis,
                                                                         out float angle);

        /// <summary>
        /// The tolerance of the equality operators: rotations whose dot product exceeds
        /// 1 - kEpsilon compare equal.
        /// </summary>
        public const float kEpsilon = 1E-06f;

        /// <summary>
        /// The component by index: 0 is x, 1 y, 2 z, 3 w; any other index throws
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
                    case 3: return w;
                    default: throw new IndexOutOfRangeException("Invalid Quaternion index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: x = value; break;
                    case 1: y = value; break;
                    case 2: z = value; break;
                    case 3: w = value; break;
                    default: throw new IndexOutOfRangeException("Invalid Quaternion index!");
                }
            }
        }

        /// <summary>Sets the four components.</summary>
        public void Set(float newX, float newY, float newZ, float newW)
        {
            x = newX;
            y = newY;
            z = newZ;
            w = newW;
        }

        /// <summary>The four-component dot product: 1 for equal unit rotations, -1 for opposite signs of one.</summary>
        public static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

        /// <summary>
        /// Whether the (unit) rotations are nearly equal: their dot product exceeds 1 - kEpsilon.
        /// A quaternion and its negation turn alike but do not compare equal.
        /// </summary>
        public static bool operator ==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - kEpsilon; }

        /// <summary>The opposite of <c>==</c>.</summary>
        public static bool operator !=(Quaternion a, Quaternion b) { return !(a == b); }

        /// <summary>
        /// The angle in degrees between the two (unit) rotations, 0 to 180: how far one must turn
        /// to reach the other.
        /// </summary>
        public static float Angle(Quaternion a, Quaternion b)
        {
            float dot = Math.Min(Math.Abs(Dot(a, b)), 1.0f);
            return dot > 1.0f - kEpsilon ? 0.0f : (float)Math.Acos(dot) * 2.0f * kRadiansToDegrees;
        }

        /// <summary>
        /// <paramref name="from"/> turned towards <paramref name="to"/> by at most
        /// <paramref name="maxDegreesDelta"/> degrees; <paramref name="to"/> itself once it is
        /// that close.
        /// </summary>
        public static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
        {
            float angle = Angle(from, to);
            if (angle == 0.0f)
                return to;
            return SlerpUnclamped(from, to, Math.Min(1.0f, maxDegreesDelta / angle));
        }

        /// <summary>
        /// Whether <paramref name="other"/> is a <see cref="Quaternion"/> with exactly the same
        /// components (unlike <c>==</c>, no tolerance).
        /// </summary>
        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion q = (Quaternion)other;
            return x.Equals(q.x) && y.Equals(q.y) && z.Equals(q.z) && w.Equals(q.w);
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
