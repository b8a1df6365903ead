using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Random numbers, points and rotations for games, from one generator that every script
    /// shares: one seed gives the same sequence on every machine.
    /// </summary>
    public static class Random
    {
        /// <summary>
        /// The generator's state as a number: reads back the seed right after it is set, then
        /// moves on with every draw. Setting it restarts the sequence; the game starts with a seed
        /// taken from the clock.
        /// </summary>
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A float between <paramref name="min"/> and <paramref name="max"/>, both included.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        /// <summary>
        /// An integer from <paramref name="min"/> (included) to <paramref name="max"/> (excluded),
        /// counting down when <paramref name="max"/> is the smaller; <paramref name="min"/> itself
        /// when they are equal.
        /// </summary>
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int RandomRangeInt(int min, int max);

        /// <summary>A float from 0 to 1, both included.</summary>
        public static extern float value { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A point inside a sphere of radius 1 around the origin, evenly spread.</summary>
        public static extern Vector3 insideUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A point inside a circle of radius 1 around the origin, evenly spread.</summary>
        public static Vector2 insideUnitCircle
        {
            get
            {
                Vector2 point;
                GetRandomUnitCircle(out point);
                return point;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRandomUnitCircle(out Vector2 output);

        /// <summary>A point on the surface of a sphere of radius 1 around the origin: a random direction.</summary>
        public static extern Vector3 onUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A random rotation (quickly made, not quite evenly spread).</summary>
        public static extern Quaternion rotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>A random rotation spread evenly over all rotations.</summary>
        public static extern Quaternion rotationUniform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
