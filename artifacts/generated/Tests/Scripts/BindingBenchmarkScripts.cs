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

namespace KavriBindingTests
{
    // The managed frames of Benchmarks/MaterialBindingBenchmark: every object's material colour
    // and transform position set once per frame, by property name (material.color) or by a
    // property ID looked up once, and each half alone for the split.
    public static class MaterialBindingBenchmarkLoops
    {
        public static void ColorAndPosition(Material[] materials, Transform[] transforms, int frame)
        {
            for (int i = 0; i < materials.Length; ++i)
            {
                materials[i].color = new Color(i * 0.001f, frame * 0.001f, 0.5f, 1.0f);
                transforms[i].position = new Vector3(i, frame, 0.0f);
            }
        }

        public static void ColorByNameAndPosition(Material[] materials, Transform[] transforms, int frame)
        {
            for (int i = 0; i < materials.Length; ++i)
            {
                materials[i].SetColor("_Color", new Color(i * 0.001f, frame * 0.001f, 0.5f, 1.0f));
                transforms[i].position = new Vector3(i, frame, 0.0f);
            }
        }

        public static void ColorByIDAndPosition(Material[] materials, Transform[] transforms, int frame)
        {
            int colorID = Shader.PropertyToID("_Color");
            for (int i = 0; i < materials.Length; ++i)
            {
                materials[i].SetColor(colorID, new Color(i * 0.001f, frame * 0.001f, 0.5f, 1.0f));
                transforms[i].position = new Vector3(i, frame, 0.0f);
            }
        }

        public static void ColorOnly(Material[] materials, Transform[] transforms, int frame)
        {
            for (int i = 0; i < materials.Length; ++i)
                materials[i].color = new Color(i * 0.001f, frame * 0.001f, 0.5f, 1.0f);
        }

        public static void PositionOnly(Material[] materials, Transform[] transforms, int frame)
        {
            for (int i = 0; i < transforms.Length; ++i)
                transforms[i].position = new Vector3(i, frame, 0.0f);
        }

        public static int PropertyToIDOnly(Material[] materials, Transform[] transforms, int frame)
        {
            int sum = 0;
            for (int i = 0; i < materials.Length; ++i)
                sum += Shader.PropertyToID("_Color");
            return sum;
        }
    }
}

namespace KavriBindingTests
{
    // The managed loops of Benchmarks/InputBindingBenchmark: the same number of key reads, once
    // through Input.GetKey and once through a bare internal call that the benchmark registers,
    // which answers a fixed value without any check.
    public static class InputBindingBenchmarkLoops
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool BareKey(int key);

        public static int ReadKey(int count)
        {
            int held = 0;
            for (int i = 0; i < count; ++i)
                if (Input.GetKey(KeyCode.Space))
                    ++held;
            return held;
        }

        public static int ReadBare(int count)
        {
            int held = 0;
            for (int i = 0; i < count; ++i)
                if (BareKey((int)KeyCode.Space))
                    ++held;
            return held;
        }
    }
}
