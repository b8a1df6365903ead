using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// One level of detail: the renderers drawn while the group
    /// covers at least the given share of the screen's height.
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct LOD
    {
        /// <summary>The share of the screen's height (0 to 1) down to which this level is drawn.</summary>
        public float screenRelativeTransitionHeight;

        /// <summary>The renderers of this level.</summary>
        public Renderer[] renderers;

        /// <summary>A level of the given height and renderers.</summary>
        public LOD(float screenRelativeTransitionHeight, Renderer[] renderers)
        {
            this.screenRelativeTransitionHeight = screenRelativeTransitionHeight;
            this.renderers = renderers;
        }
    }
}
