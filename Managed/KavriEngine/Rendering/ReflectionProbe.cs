using System.Runtime.CompilerServices;
using KavriEngine.Rendering;

namespace KavriEngine
{
    /// <summary>
    /// A reflection probe: a box of influence around its game object and the texture that renderers
    /// inside it reflect (baked, custom or rendered while the game runs). Most settings are stored
    /// as given and take effect at the probe's next render.
    /// </summary>
    public sealed class ReflectionProbe : Behaviour
    {
        /// <summary>The shape the probe captures.</summary>
        public extern ReflectionProbeType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether realtime renders keep high dynamic range values.</summary>
        public extern bool hdr
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The size of the box of influence (its extents are half the absolute values).</summary>
        public Vector3 size
        {
            get
            {
                Vector3 value;
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        /// <summary>The box's centre relative to the game object's position.</summary>
        public Vector3 center
        {
            get
            {
                Vector3 value;
                INTERNAL_get_center(out value);
                return value;
            }
            set { INTERNAL_set_center(ref value); }
        }

        /// <summary>The near clipping distance of the probe's renders.</summary>
        public extern float nearClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The far clipping distance of the probe's renders.</summary>
        public extern float farClipPlane
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How far shadows reach in the probe's renders.</summary>
        public extern float shadowDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The layers the probe's renders draw.</summary>
        public extern int cullingMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>What the probe's renders start from.</summary>
        public extern ReflectionProbeClearFlags clearFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The colour the probe's renders start from with
        /// <see cref="ReflectionProbeClearFlags.SolidColor"/>.
        /// </summary>
        public Color backgroundColor
        {
            get
            {
                Color value;
                INTERNAL_get_backgroundColor(out value);
                return value;
            }
            set { INTERNAL_set_backgroundColor(ref value); }
        }

        /// <summary>The factor the reflection is multiplied by.</summary>
        public extern float intensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether reflections are projected onto the box rather than taken as infinitely far.</summary>
        public extern bool boxProjection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The world-space box of influence.</summary>
        public Bounds bounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_bounds(out value);
                return value;
            }
        }

        /// <summary>Where the probe's texture comes from; a change re-registers the probe.</summary>
        public extern ReflectionProbeMode mode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Which probe wins where probes overlap (higher first).</summary>
        public extern int importance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>When a realtime probe renders; a change schedules a render.</summary>
        public extern ReflectionProbeRefreshMode refreshMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How a realtime probe's render is spread over frames.</summary>
        public extern ReflectionProbeTimeSlicingMode timeSlicingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The texture of a baked probe.</summary>
        public extern Texture bakedTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The texture of a custom probe.</summary>
        public extern Texture customBakedTexture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The texture the probe gives renderers now, for its mode
        /// (a realtime probe's is black until its first render).
        /// </summary>
        public extern Texture texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The width of each face of the probe's renders, in pixels.</summary>
        public extern int resolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// Schedules a render of the probe, into <paramref name="targetTexture"/> when given, else into
        /// the probe's own texture, spread over frames by <see cref="timeSlicingMode"/>. While a render is
        /// under way, the call returns that render's identifier and schedules nothing.
        /// </summary>
        /// <returns>The render's identifier, for <see cref="IsFinishedRendering"/>.</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int RenderProbe(RenderTexture targetTexture);

        /// <summary>Schedules a render into the probe's own texture.</summary>
        public int RenderProbe()
        {
            return RenderProbe(null);
        }

        /// <summary>Whether the render of that identifier (or a later one) has finished.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsFinishedRendering(int renderId);

        /// <summary>
        /// Draws <paramref name="src"/> * blend + <paramref name="dst"/> * (1 - blend) into every face and
        /// level of <paramref name="target"/> (blend clamped to 0 to 1).
        /// </summary>
        /// <returns>False when nothing was drawn (no target, no graphics, or the blend shader missing).</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool BlendCubemap(Texture src, Texture dst, float blend, RenderTexture target);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_backgroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_backgroundColor(ref Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bounds(out Bounds value);
    }
}
