using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // Float math helpers; the power-of-two, colour-space, noise and half-float conversions are
    // the engine's own.
    public struct Mathf
    {
        public const float PI = 3.14159274f;
        public const float Deg2Rad = PI * 2.0f / 360.0f;
        public const float Rad2Deg = 1.0f / Deg2Rad;

        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }
        public static float Abs(float f) { return Math.Abs(f); }

        public static float Clamp01(float value)
        {
            return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        }

        public static float Lerp(float a, float b, float t)
        {
            return a + (b - a) * Clamp01(t);
        }

        // The power of two nearest value; a tie goes up.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);

        // 0 counts as a power of two.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);

        // Smooth noise, roughly in [0, 1].
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ushort FloatToHalf(float val);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HalfToFloat(ushort val);
    }
}
