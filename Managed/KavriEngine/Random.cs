using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The scripting random generator: one deterministic sequence per seed, shared by every
    // script, with the geometric draws built on it.
    public sealed class Random
    {
        // The generator's first state word: the seed right after it is set, then it moves on
        // with every draw.
        public static extern int seed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Between min and max, both included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float Range(float min, float max);

        // From min (included) to max (excluded); min itself when they are equal.
        public static int Range(int min, int max)
        {
            return RandomRangeInt(min, max);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int RandomRangeInt(int min, int max);

        // In [0, 1], both included.
        public static extern float value { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern Vector3 insideUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }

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

        public static extern Vector3 onUnitSphere { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Quaternion rotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Quaternion rotationUniform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
