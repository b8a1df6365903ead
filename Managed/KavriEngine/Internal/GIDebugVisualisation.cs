using System.Runtime.CompilerServices;

namespace KavriEngineInternal
{
    /// <summary>
    /// The realtime GI debug view: which renderer of the scene's GI systems it shows (stepped by
    /// renderer, by system, or every two seconds) and which of its system's debug textures.
    /// </summary>
    public static class GIDebugVisualisation
    {
        /// <summary>Drops the material buffers and the preview texture, so they are made again.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetRuntimeInputTextures();

        /// <summary>Starts (or resumes) stepping through the renderers on the timer.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PlayCycleMode();

        /// <summary>Holds the timer.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PauseCycleMode();

        /// <summary>Stops stepping; nothing is shown until a renderer is chosen again.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void StopCycleMode();

        /// <summary>Whether the view steps on the timer.</summary>
        public static extern bool cycleMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the timer is held.</summary>
        public static extern bool pauseCycleMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The debug texture shown: 1 albedo, 3 irradiance (others show none here).</summary>
        public static extern int texType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Steps that many renderers (negative: back), wrapping.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CycleSkipInstances(int skip);

        /// <summary>Steps that many systems (negative: back), wrapping.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CycleSkipSystems(int skip);
    }
}
