using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>A colour key of a <see cref="Gradient"/>: the colour the gradient has at a time from 0 to 1.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct GradientColorKey
    {
        // The native key's layout: arrays of keys are copied to and from the engine as they are.

        /// <summary>The colour at <see cref="time"/>; its alpha is not used (keys read back carry 255 there).</summary>
        public Color color;

        /// <summary>Where the key lies, from 0 (start) to 1 (end).</summary>
        public float time;

        /// <summary>The key of <paramref name="color"/> at <paramref name="time"/>.</summary>
        public GradientColorKey(Color color, float time)
        {
            this.color = color;
            this.time = time;
        }
    }
}
