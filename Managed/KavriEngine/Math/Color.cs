using System;
using System.Globalization;

namespace KavriEngine
{
    /// <summary>A colour with red, green, blue and alpha (opacity) components, each normally from 0 to 1.</summary>
    [Serializable]
    public struct Color
    {
        // The engine's own layout (32-bit words in declaration order), so that serialized script
        // fields are read and written in place as the engine's value.

        /// <summary>Red, 0 to 1.</summary>
        public float r;

        /// <summary>Green, 0 to 1.</summary>
        public float g;

        /// <summary>Blue, 0 to 1.</summary>
        public float b;

        /// <summary>Alpha: 0 transparent, 1 opaque.</summary>
        public float a;

        /// <summary>The colour (r, g, b, a).</summary>
        public Color(float r, float g, float b, float a)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            this.a = a;
        }

        /// <summary>The opaque colour (r, g, b, 1).</summary>
        public Color(float r, float g, float b)
        {
            this.r = r;
            this.g = g;
            this.b = b;
            a = 1.0f;
        }

        /// <summary>Opaque red (1, 0, 0, 1).</summary>
        public static Color red { get { return new Color(1, 0, 0, 1); } }

        /// <summary>Opaque green (0, 1, 0, 1).</summary>
        public static Color green { get { return new Color(0, 1, 0, 1); } }

        /// <summary>Opaque blue (0, 0, 1, 1).</summary>
        public static Color blue { get { return new Color(0, 0, 1, 1); } }

        /// <summary>Opaque white (1, 1, 1, 1).</summary>
        public static Color white { get { return new Color(1, 1, 1, 1); } }

        /// <summary>Opaque black (0, 0, 0, 1).</summary>
        public static Color black { get { return new Color(0, 0, 0, 1); } }

        /// <summary>Opaque yellow (1, 0.92, 0.016, 1).</summary>
        public static Color yellow { get { return new Color(1, 0.921568632f, 0.0156862754f, 1); } }

        /// <summary>Opaque cyan (0, 1, 1, 1).</summary>
        public static Color cyan { get { return new Color(0, 1, 1, 1); } }

        /// <summary>Opaque magenta (1, 0, 1, 1).</summary>
        public static Color magenta { get { return new Color(1, 0, 1, 1); } }

        /// <summary>Opaque mid grey (0.5, 0.5, 0.5, 1).</summary>
        public static Color gray { get { return new Color(0.5f, 0.5f, 0.5f, 1); } }

        /// <summary>The same as <see cref="gray"/>.</summary>
        public static Color grey { get { return gray; } }

        /// <summary>Fully transparent black (0, 0, 0, 0).</summary>
        public static Color clear { get { return new Color(0, 0, 0, 0); } }

        /// <summary>
        /// The component by index: 0 is r, 1 g, 2 b, 3 a; any other index throws
        /// <see cref="IndexOutOfRangeException"/>.
        /// </summary>
        public float this[int index]
        {
            get
            {
                switch (index)
                {
                    case 0: return r;
                    case 1: return g;
                    case 2: return b;
                    case 3: return a;
                    default: throw new IndexOutOfRangeException("Invalid Color index!");
                }
            }
            set
            {
                switch (index)
                {
                    case 0: r = value; break;
                    case 1: g = value; break;
                    case 2: b = value; break;
                    case 3: a = value; break;
                    default: throw new IndexOutOfRangeException("Invalid Color index!");
                }
            }
        }

        /// <summary>The perceived brightness: 0.299 r + 0.587 g + 0.114 b.</summary>
        public float grayscale { get { return 0.299f * r + 0.587f * g + 0.114f * b; } }

        /// <summary>The largest of r, g and b.</summary>
        public float maxColorComponent { get { return Math.Max(Math.Max(r, g), b); } }

        /// <summary>The colour's r, g and b taken from gamma space to linear space; alpha unchanged.</summary>
        public Color linear
        {
            get
            {
                return new Color(Mathf.GammaToLinearSpace(r), Mathf.GammaToLinearSpace(g),
                                 Mathf.GammaToLinearSpace(b), a);
            }
        }

        /// <summary>The colour's r, g and b taken from linear space to gamma space; alpha unchanged.</summary>
        public Color gamma
        {
            get
            {
                return new Color(Mathf.LinearToGammaSpace(r), Mathf.LinearToGammaSpace(g),
                                 Mathf.LinearToGammaSpace(b), a);
            }
        }

        /// <summary>The sum, component by component (alpha included).</summary>
        public static Color operator +(Color a, Color b)
        {
            return new Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
        }

        /// <summary>The difference, component by component (alpha included).</summary>
        public static Color operator -(Color a, Color b)
        {
            return new Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
        }

        /// <summary>The product, component by component (a tint; alpha included).</summary>
        public static Color operator *(Color a, Color b)
        {
            return new Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
        }

        /// <summary>Each component (alpha included) times <paramref name="f"/>.</summary>
        public static Color operator *(Color a, float f) { return new Color(a.r * f, a.g * f, a.b * f, a.a * f); }

        /// <summary>Each component (alpha included) times <paramref name="f"/>.</summary>
        public static Color operator *(float f, Color a) { return a * f; }

        /// <summary>Each component (alpha included) divided by <paramref name="f"/>.</summary>
        public static Color operator /(Color a, float f) { return new Color(a.r / f, a.g / f, a.b / f, a.a / f); }

        /// <summary>
        /// Whether the colours are nearly equal: compared as four-component vectors, with
        /// <see cref="Vector4.kEpsilon"/> as the tolerance.
        /// </summary>
        public static bool operator ==(Color lhs, Color rhs) { return (Vector4)lhs == (Vector4)rhs; }

        /// <summary>The opposite of <c>==</c>.</summary>
        public static bool operator !=(Color lhs, Color rhs) { return !(lhs == rhs); }

        /// <summary>The vector (r, g, b, a).</summary>
        public static implicit operator Vector4(Color c) { return new Vector4(c.r, c.g, c.b, c.a); }

        /// <summary>The colour (x, y, z, w).</summary>
        public static implicit operator Color(Vector4 v) { return new Color(v.x, v.y, v.z, v.w); }

        /// <summary>
        /// The colour from <paramref name="a"/> (t = 0) to <paramref name="b"/> (t = 1), alpha
        /// included; <paramref name="t"/> is clamped into [0, 1].
        /// </summary>
        public static Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf.Clamp01(t)); }

        /// <summary>As <see cref="Lerp"/>, with <paramref name="t"/> not clamped.</summary>
        public static Color LerpUnclamped(Color a, Color b, float t)
        {
            return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                             a.a + (b.a - a.a) * t);
        }

        /// <summary>
        /// Whether <paramref name="other"/> is a <see cref="Color"/> with exactly the same
        /// components (unlike <c>==</c>, no tolerance).
        /// </summary>
        public override bool Equals(object other)
        {
            if (!(other is Color))
                return false;
            Color c = (Color)other;
            return r.Equals(c.r) && g.Equals(c.g) && b.Equals(c.b) && a.Equals(c.a);
        }

        /// <summary>A hash of the four components, consistent with <see cref="Equals"/>.</summary>
        public override int GetHashCode() { return ((Vector4)this).GetHashCode(); }

        /// <summary>"RGBA(r, g, b, a)" with three decimals each.</summary>
        public override string ToString()
        {
            return String.Format(CultureInfo.InvariantCulture, "RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a);
        }
    }
}
