using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The current scene's baked lighting: its lightmaps, their mode and its light probes.</summary>
    public sealed class LightmapSettings : Object
    {
        LightmapSettings()
        {
        }

        /// <summary>
        /// The scene's lightmaps; a renderer's lightmap index picks one. Setting them replaces them
        /// all (null clears them); a null entry is refused.
        /// </summary>
        public static extern LightmapData[] lightmaps
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The older lightmap mode: always Single; setting it changes nothing.</summary>
        public static extern LightmapsModeLegacy lightmapsModeLegacy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the lightmaps hold directions.</summary>
        public static extern LightmapsMode lightmapsMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The scene's light probes (null for none).</summary>
        public static extern LightProbes lightProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Puts the mode and the realtime settings back to their defaults.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();
    }
}
