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

        /// <summary>The magnitude of <paramref name="value"/>.</summary>
        public static int Abs(int value) { return Math.Abs(value); }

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

        /// <summary>The smallest positive float (about 1.4e-45).</summary>
        public static readonly float Epsilon = float.Epsilon;

        /// <summary>Positive infinity.</summary>
        public const float Infinity = float.PositiveInfinity;

        /// <summary>Negative infinity.</summary>
        public const float NegativeInfinity = float.NegativeInfinity;

        /// <summary>The tangent of <paramref name="f"/> radians.</summary>
        public static float Tan(float f) { return (float)Math.Tan(f); }

        /// <summary>The angle in radians whose sine is <paramref name="f"/> (NaN outside [-1, 1]).</summary>
        public static float Asin(float f) { return (float)Math.Asin(f); }

        /// <summary>The angle in radians whose cosine is <paramref name="f"/> (NaN outside [-1, 1]).</summary>
        public static float Acos(float f) { return (float)Math.Acos(f); }

        /// <summary>The angle in radians whose tangent is <paramref name="f"/>.</summary>
        public static float Atan(float f) { return (float)Math.Atan(f); }

        /// <summary>
        /// The angle in radians of the point (<paramref name="x"/>,
        /// <paramref name="y"/>) from the x axis, -π to π.
        /// </summary>
        public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }

        /// <summary><paramref name="f"/> raised to the power <paramref name="p"/>.</summary>
        public static float Pow(float f, float p) { return (float)Math.Pow(f, p); }

        /// <summary>e raised to the power <paramref name="power"/>.</summary>
        public static float Exp(float power) { return (float)Math.Exp(power); }

        /// <summary>The natural logarithm of <paramref name="f"/>.</summary>
        public static float Log(float f) { return (float)Math.Log(f); }

        /// <summary>The logarithm of <paramref name="f"/> in base <paramref name="p"/>.</summary>
        public static float Log(float f, float p) { return (float)Math.Log(f, p); }

        /// <summary>The base-10 logarithm of <paramref name="f"/>.</summary>
        public static float Log10(float f) { return (float)Math.Log10(f); }

        /// <summary>The smaller of the two values.</summary>
        public static float Min(float a, float b) { return a < b ? a : b; }

        /// <summary>The smaller of the two values.</summary>
        public static int Min(int a, int b) { return a < b ? a : b; }

        /// <summary>The larger of the two values.</summary>
        public static float Max(float a, float b) { return a > b ? a : b; }

        /// <summary>The larger of the two values.</summary>
        public static int Max(int a, int b) { return a > b ? a : b; }

        /// <summary>The smallest of the values; 0 for none.</summary>
        public static float Min(params float[] values)
        {
            if (values == null || values.Length == 0)
                return 0.0f;
            float smallest = values[0];
            for (int i = 1; i < values.Length; ++i)
                smallest = values[i] < smallest ? values[i] : smallest;
            return smallest;
        }

        /// <summary>The smallest of the values; 0 for none.</summary>
        public static int Min(params int[] values)
        {
            if (values == null || values.Length == 0)
                return 0;
            int smallest = values[0];
            for (int i = 1; i < values.Length; ++i)
                smallest = values[i] < smallest ? values[i] : smallest;
            return smallest;
        }

        /// <summary>The largest of the values; 0 for none.</summary>
        public static float Max(params float[] values)
        {
            if (values == null || values.Length == 0)
                return 0.0f;
            float largest = values[0];
            for (int i = 1; i < values.Length; ++i)
                largest = values[i] > largest ? values[i] : largest;
            return largest;
        }

        /// <summary>The largest of the values; 0 for none.</summary>
        public static int Max(params int[] values)
        {
            if (values == null || values.Length == 0)
                return 0;
            int largest = values[0];
            for (int i = 1; i < values.Length; ++i)
                largest = values[i] > largest ? values[i] : largest;
            return largest;
        }

        /// <summary>1 for a value of 0 or more, else -1.</summary>
        public static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

        /// <summary>The largest whole number not above <paramref name="f"/>.</summary>
        public static float Floor(float f) { return (float)Math.Floor(f); }

        /// <summary>The smallest whole number not below <paramref name="f"/>.</summary>
        public static float Ceil(float f) { return (float)Math.Ceiling(f); }

        /// <summary>The nearest whole number; halves go to the even one (2.5 gives 2).</summary>
        public static float Round(float f) { return (float)Math.Round(f); }

        /// <summary><see cref="Floor"/> as an int.</summary>
        public static int FloorToInt(float f) { return (int)Math.Floor(f); }

        /// <summary><see cref="Ceil"/> as an int.</summary>
        public static int CeilToInt(float f) { return (int)Math.Ceiling(f); }

        /// <summary><see cref="Round"/> as an int.</summary>
        public static int RoundToInt(float f) { return (int)Math.Round(f); }

        /// <summary><paramref name="value"/> clamped into [<paramref name="min"/>, <paramref name="max"/>].</summary>
        public static float Clamp(float value, float min, float max)
        {
            return value < min ? min : (value > max ? max : value);
        }

        /// <summary><paramref name="value"/> clamped into [<paramref name="min"/>, <paramref name="max"/>].</summary>
        public static int Clamp(int value, int min, int max)
        {
            return value < min ? min : (value > max ? max : value);
        }

        /// <summary>As <see cref="Lerp"/>, with <paramref name="t"/> not clamped.</summary>
        public static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

        /// <summary>
        /// Where <paramref name="value"/> lies between <paramref name="a"/> (0) and
        /// <paramref name="b"/> (1), clamped into [0, 1]; 0 when the two are equal.
        /// </summary>
        public static float InverseLerp(float a, float b, float value)
        {
            return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
        }

        /// <summary>
        /// <paramref name="current"/> moved towards <paramref name="target"/> by at most
        /// <paramref name="maxDelta"/>, never past it.
        /// </summary>
        public static float MoveTowards(float current, float target, float maxDelta)
        {
            if (Math.Abs(target - current) <= maxDelta)
                return target;
            return current + Sign(target - current) * maxDelta;
        }

        /// <summary>
        /// As <see cref="MoveTowards"/> for angles in degrees: turns the shorter way round and
        /// stops on <paramref name="target"/> (as given, not wrapped) once within reach.
        /// </summary>
        public static float MoveTowardsAngle(float current, float target, float maxDelta)
        {
            float delta = DeltaAngle(current, target);
            if (-maxDelta < delta && delta < maxDelta)
                return target;
            return MoveTowards(current, current + delta, maxDelta);
        }

        /// <summary>
        /// <paramref name="current"/> moved one step of <see cref="Time.deltaTime"/> towards
        /// <paramref name="target"/> along a critically damped spring that takes about
        /// <paramref name="smoothTime"/> seconds to arrive; <paramref name="currentVelocity"/>
        /// carries the speed from call to call.
        /// </summary>
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        /// <summary>As the four-argument form, never faster than <paramref name="maxSpeed"/>.</summary>
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime,
                                       float maxSpeed)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        /// <summary>
        /// One step of <paramref name="deltaTime"/> seconds along the critically damped spring:
        /// the spring's exact solution with e^-x approximated by a rational function, the distance
        /// left limited to <paramref name="maxSpeed"/> × <paramref name="smoothTime"/>, and no
        /// overshoot (a step that would pass the target stops on it, at rest).
        /// </summary>
        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime,
                                       float maxSpeed, float deltaTime)
        {
            smoothTime = Max(0.0001f, smoothTime);
            float omega = 2.0f / smoothTime;
            float x = omega * deltaTime;
            float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
            float maxChange = maxSpeed * smoothTime;
            float change = Clamp(current - target, -maxChange, maxChange);
            float goal = target;
            target = current - change;
            float push = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * push) * decay;
            float result = target + (change + push) * decay;
            if (goal - current > 0.0f == result > goal)
            {
                result = goal;
                currentVelocity = 0.0f;
            }
            return result;
        }

        /// <summary>
        /// As <see cref="SmoothDamp(float, float, ref float, float)"/> for angles in degrees, the
        /// shorter way round.
        /// </summary>
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, Infinity, Time.deltaTime);
        }

        /// <summary>
        /// As the four-argument form, never faster than <paramref name="maxSpeed"/> degrees a second.
        /// </summary>
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime,
                                            float maxSpeed)
        {
            return SmoothDampAngle(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        /// <summary>
        /// As <see cref="SmoothDamp(float, float, ref float, float, float, float)"/> for angles in
        /// degrees: the target is taken the shorter way round from <paramref name="current"/>.
        /// </summary>
        public static float SmoothDampAngle(float current, float target, ref float currentVelocity, float smoothTime,
                                            float maxSpeed, float deltaTime)
        {
            target = current + DeltaAngle(current, target);
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, deltaTime);
        }

        /// <summary>
        /// <paramref name="value"/> shaped by a power curve over [-absmax, absmax]: the magnitude
        /// becomes absmax × (|value| / absmax)^gamma with the sign kept; magnitudes beyond absmax
        /// pass unchanged.
        /// </summary>
        public static float Gamma(float value, float absmax, float gamma)
        {
            bool negative = value < 0.0f;
            float magnitude = Math.Abs(value);
            if (magnitude > absmax)
                return negative ? -magnitude : magnitude;
            float shaped = (float)Math.Pow(magnitude / absmax, gamma) * absmax;
            return negative ? -shaped : shaped;
        }

        /// <summary>
        /// Whether the two values are equal up to a relative tolerance (a millionth of the larger
        /// magnitude, and at least eight times the smallest positive float).
        /// </summary>
        public static bool Approximately(float a, float b)
        {
            return Math.Abs(b - a) < Math.Max(1E-06f * Math.Max(Math.Abs(a), Math.Abs(b)), Epsilon * 8.0f);
        }

        /// <summary>
        /// <paramref name="t"/> wrapped into [0, <paramref name="length"/>): 5.5 with length 2
        /// gives 1.5, -0.5 gives 1.5.
        /// </summary>
        public static float Repeat(float t, float length)
        {
            return Clamp(t - (float)Math.Floor(t / length) * length, 0.0f, length);
        }

        /// <summary>
        /// <paramref name="t"/> going back and forth between 0 and <paramref name="length"/>:
        /// 3 with length 2 gives 1.
        /// </summary>
        public static float PingPong(float t, float length)
        {
            t = Repeat(t, length * 2.0f);
            return length - Math.Abs(t - length);
        }

        /// <summary>
        /// The shortest difference in degrees from <paramref name="current"/> to
        /// <paramref name="target"/>, between -180 and 180.
        /// </summary>
        public static float DeltaAngle(float current, float target)
        {
            float delta = Repeat(target - current, 360.0f);
            return delta > 180.0f ? delta - 360.0f : delta;
        }

        /// <summary>
        /// As <see cref="Lerp"/> for angles in degrees: goes the shorter way round, so 350 to 10
        /// passes 0.
        /// </summary>
        public static float LerpAngle(float a, float b, float t)
        {
            return a + DeltaAngle(a, b) * Clamp01(t);
        }

        /// <summary>
        /// Interpolates from <paramref name="from"/> to <paramref name="to"/> easing in and out:
        /// <paramref name="t"/> (clamped into [0, 1]) is shaped by 3t² - 2t³.
        /// </summary>
        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2.0f * t * t * t + 3.0f * t * t;
            return to * t + from * (1.0f - t);
        }
    }
}
