using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Float math for games: constants, trigonometry, clamping and interpolation, powers of two,
    /// colour-space conversion, smooth noise and 16-bit half floats.
    /// </summary>
    public struct Mathf
    {
        /// <summary>π, the ratio of a circle's circumference to its diameter, as a float.</summary>
        public const float PI = 3.14159274f;

        /// <summary>Multiply degrees by this to get radians (π / 180).</summary>
        public const float Deg2Rad = PI * 2.0f / 360.0f;

        /// <summary>Multiply radians by this to get degrees (180 / π).</summary>
        public const float Rad2Deg = 1.0f / Deg2Rad;

        /// <summary>The sine of <paramref name="f"/> radians.</summary>
        public static float Sin(float f) { return (float)Math.Sin(f); }

        /// <summary>The cosine of <paramref name="f"/> radians.</summary>
        public static float Cos(float f) { return (float)Math.Cos(f); }

        /// <summary>The square root; NaN for a negative value.</summary>
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }

        /// <summary>The absolute value.</summary>
        public static float Abs(float f) { return Math.Abs(f); }

        /// <summary><paramref name="value"/> clamped into [0, 1].</summary>
        public static float Clamp01(float value)
        {
            return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        }

        /// <summary>
        /// The value from <paramref name="a"/> (t = 0) to <paramref name="b"/> (t = 1);
        /// <paramref name="t"/> is clamped into [0, 1].
        /// </summary>
        public static float Lerp(float a, float b, float t)
        {
            return a + (b - a) * Clamp01(t);
        }

        /// <summary>The power of two nearest <paramref name="value"/>; halfway between two, the larger.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClosestPowerOfTwo(int value);

        /// <summary>The smallest power of two not below <paramref name="value"/> (0 for 0).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int NextPowerOfTwo(int value);

        /// <summary>Whether <paramref name="value"/> is a power of two; 0 counts as one.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsPowerOfTwo(int value);

        /// <summary>A colour component in gamma (sRGB) space converted to linear space.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GammaToLinearSpace(float value);

        /// <summary>
        /// A colour component in linear space converted to gamma (sRGB) space; 0 for values of 0 or
        /// less.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float LinearToGammaSpace(float value);

        /// <summary>
        /// Smooth 2D noise at (x, y), roughly from 0 to 1: nearby points give nearby values, and
        /// one point always gives the same value.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float PerlinNoise(float x, float y);

        /// <summary>The float as the 16 bits of a half float (sign kept, precision reduced).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ushort FloatToHalf(float val);

        /// <summary>The float that the bits of a 16-bit half float stand for.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float HalfToFloat(ushort val);
    }
}
