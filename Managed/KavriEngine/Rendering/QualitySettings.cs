using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The quality levels the game defines and the values of the current one. Setting a value
    /// changes the current level only.
    /// </summary>
    public sealed class QualitySettings : Object
    {
        QualitySettings()
        {
        }

        /// <summary>The names of the quality levels, in order.</summary>
        public static extern string[] names { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The index of the current quality level.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetQualityLevel();

        /// <summary>
        /// Makes a level current (clamped into the list); applyExpensiveChanges
        /// also switches anti-aliasing and vertical sync.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetQualityLevel(int index, bool applyExpensiveChanges);

        /// <summary>The same with the expensive changes applied.</summary>
        public static void SetQualityLevel(int index)
        {
            SetQualityLevel(index, true);
        }

        /// <summary>Kept for older scripts: the current level's index.</summary>
        public static extern int currentLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Moves to the next level (the last one stays).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IncreaseLevel(bool applyExpensiveChanges);

        /// <summary>Moves to the previous level (the first one stays).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DecreaseLevel(bool applyExpensiveChanges);

        /// <summary>The same with no expensive changes.</summary>
        public static void IncreaseLevel()
        {
            IncreaseLevel(false);
        }

        /// <summary>The same with no expensive changes.</summary>
        public static void DecreaseLevel()
        {
            DecreaseLevel(false);
        }

        /// <summary>The most lights drawn per pixel.</summary>
        public static extern int pixelLightCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How shadows are projected.</summary>
        public static extern ShadowProjection shadowProjection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The shadow cascades: 1, 2 or 4 (other values are rounded down to one of them).</summary>
        public static extern int shadowCascades
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How far from the camera shadows are drawn (0 or more).</summary>
        public static extern float shadowDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where two cascades split, 0 to 1.</summary>
        public static extern float shadowCascade2Split
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where four cascades split, each 0 to 1.</summary>
        public static Vector3 shadowCascade4Split
        {
            get
            {
                Vector3 value;
                INTERNAL_get_shadowCascade4Split(out value);
                return value;
            }
            set { INTERNAL_set_shadowCascade4Split(ref value); }
        }

        /// <summary>How many top mip levels every texture leaves out.</summary>
        public static extern int masterTextureLimit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether anisotropic filtering is off, per texture or forced on.</summary>
        public static extern AnisotropicFiltering anisotropicFiltering
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The scale of the level-of-detail distances.</summary>
        public static extern float lodBias
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The finest level of detail used.</summary>
        public static extern int maximumLODLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The particle raycasts allowed per frame.</summary>
        public static extern int particleRaycastBudget
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether vegetation is drawn with soft edges.</summary>
        public static extern bool softVegetation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether reflection probes update while playing.</summary>
        public static extern bool realtimeReflectionProbes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether billboards face the camera's position rather than its plane.</summary>
        public static extern bool billboardsFaceCameraPosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The most frames the device queues (-1: the device's default; at most 10).</summary>
        public static extern int maxQueuedFrames
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Vertical blanks per frame (0: no vertical sync).</summary>
        public static extern int vSyncCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The anti-aliasing samples per pixel (0, 2, 4 or 8).</summary>
        public static extern int antiAliasing
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The colour space the game asks for.</summary>
        public static extern ColorSpace desiredColorSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The colour space in use (gamma when the device cannot do linear).</summary>
        public static extern ColorSpace activeColorSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The most bones that move one vertex.</summary>
        public static extern BlendWeights blendWeights
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_shadowCascade4Split(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_shadowCascade4Split(ref Vector3 value);
    }
}
