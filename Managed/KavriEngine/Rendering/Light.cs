using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A light component: the scene's renderers are lit by it on every render path.</summary>
    public sealed class Light : Behaviour
    {
        /// <summary>The kind of light.</summary>
        public extern LightType type
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The light's colour.</summary>
        public Color color
        {
            get
            {
                Color value;
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        /// <summary>The brightness, 0 to 8 (values outside are clamped).</summary>
        public extern float intensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much of the light bounces in baked global illumination.</summary>
        public extern float bounceIntensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The shadows the light casts.</summary>
        public extern LightShadows shadows
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How dark the shadows are, 0 to 1.</summary>
        public extern float shadowStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The shadow depth bias.</summary>
        public extern float shadowBias
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The shadow bias along surface normals.</summary>
        public extern float shadowNormalBias
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Kept for older scripts: always 4.</summary>
        public extern float shadowSoftness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Kept for older scripts: always 1.</summary>
        public extern float shadowSoftnessFade
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How far a point or spot light reaches (0 or more).</summary>
        public extern float range
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The spot light's cone angle in degrees.</summary>
        public extern float spotAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The size of a directional light's cookie in world units.</summary>
        public extern float cookieSize
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The texture the light projects, or null.</summary>
        public extern Texture cookie
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The lens flare drawn at the light, or null.</summary>
        public extern Flare flare
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the light lights per pixel or per vertex (other values raise ArgumentException).</summary>
        public extern LightRenderMode renderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the light's light is already in the lightmaps.</summary>
        public extern bool alreadyLightmapped
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The layers the light lights, a bit per layer.</summary>
        public extern int cullingMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of per-pixel lights of the current quality level.</summary>
        public static extern int pixelLightCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The enabled lights of active game objects of the given type that light the layer, in the order
        /// they were enabled.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Light[] GetLights(LightType type, int layer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);
    }
}
