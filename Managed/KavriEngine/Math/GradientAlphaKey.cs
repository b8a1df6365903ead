using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>An alpha key of a <see cref="Gradient"/>: the opacity the gradient has at a time from 0 to 1.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct GradientAlphaKey
    {
        // The native key's layout: arrays of keys are copied to and from the engine as they are.

        /// <summary>The alpha at <see cref="time"/>: 0 transparent, 1 opaque.</summary>
        public float alpha;

        /// <summary>Where the key lies, from 0 (start) to 1 (end).</summary>
        public float time;

        /// <summary>The key of <paramref name="alpha"/> at <paramref name="time"/>.</summary>
        public GradientAlphaKey(float alpha, float time)
        {
            this.alpha = alpha;
            this.time = time;
        }
    }
}
