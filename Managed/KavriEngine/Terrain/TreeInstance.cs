using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>
    /// One tree on a terrain: its foot in terrain-normalised coordinates (x and z 0 to 1 across the
    /// terrain, y the height over the terrain's height), its scales, rotation, tint and baked light,
    /// and the index of its prototype. Laid out as the engine's record (40 bytes).
    /// </summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        /// <summary>The foot, each component 0 to 1.</summary>
        public Vector3 position;

        /// <summary>The prototype's scale across (x and z).</summary>
        public float widthScale;

        /// <summary>The prototype's scale along y.</summary>
        public float heightScale;

        /// <summary>Radians about the vertical axis (trees with levels of detail only).</summary>
        public float rotation;

        /// <summary>The tint.</summary>
        public Color32 color;

        /// <summary>The baked light factor.</summary>
        public Color32 lightmapColor;

        /// <summary>The index into the terrain asset's tree prototypes.</summary>
        public int prototypeIndex;

        internal float temporaryDistance;
    }
}
