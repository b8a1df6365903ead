using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriBindingTests
{
    // The managed loops of Benchmarks/BindingBenchmark: the same number of reads of a Vector3,
    // once through transform.position and once through a bare internal call that the benchmark
    // registers, which writes a fixed value without any check.
    public static class BindingBenchmarkLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void BarePosition(Transform self, out Vector3 value);

        public static float ReadTransformPosition(Transform transform, int count)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
                sum += transform.position.x;
            return sum;
        }

        public static float ReadBarePosition(Transform transform, int count)
        {
            float sum = 0.0f;
            for (int i = 0; i < count; ++i)
            {
                Vector3 value;
                BarePosition(transform, out value);
                sum += value.x;
            }
            return sum;
        }
    }
}
