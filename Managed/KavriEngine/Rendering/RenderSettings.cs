using System.Runtime.CompilerServices;
using KavriEngine.Rendering;

namespace KavriEngine
{
    /// <summary>The current scene's fog, ambient light, reflections, halos, flares and skybox.</summary>
    public sealed class RenderSettings : Object
    {
        RenderSettings()
        {
        }

        /// <summary>Whether fog is drawn.</summary>
        public static extern bool fog
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How fog thickens with distance.</summary>
        public static extern FogMode fogMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The fog's colour.</summary>
        public static Color fogColor
        {
            get
            {
                Color value;
                INTERNAL_get_fogColor(out value);
                return value;
            }
            set { INTERNAL_set_fogColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_fogColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_fogColor(ref Color value);

        /// <summary>The density of exponential fog.</summary>
        public static extern float fogDensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where linear fog starts.</summary>
        public static extern float fogStartDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where linear fog is complete.</summary>
        public static extern float fogEndDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where ambient light comes from.</summary>
        public static extern AmbientMode ambientMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The ambient light from above.</summary>
        public static Color ambientSkyColor
        {
            get
            {
                Color value;
                INTERNAL_get_ambientSkyColor(out value);
                return value;
            }
            set { INTERNAL_set_ambientSkyColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientSkyColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientSkyColor(ref Color value);

        /// <summary>The ambient light from the sides.</summary>
        public static Color ambientEquatorColor
        {
            get
            {
                Color value;
                INTERNAL_get_ambientEquatorColor(out value);
                return value;
            }
            set { INTERNAL_set_ambientEquatorColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientEquatorColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientEquatorColor(ref Color value);

        /// <summary>The ambient light from below.</summary>
        public static Color ambientGroundColor
        {
            get
            {
                Color value;
                INTERNAL_get_ambientGroundColor(out value);
                return value;
            }
            set { INTERNAL_set_ambientGroundColor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientGroundColor(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientGroundColor(ref Color value);

        /// <summary>The flat ambient light (the same colour as <see cref="ambientSkyColor"/>).</summary>
        public static Color ambientLight
        {
            get
            {
                Color value;
                INTERNAL_get_ambientLight(out value);
                return value;
            }
            set { INTERNAL_set_ambientLight(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientLight(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientLight(ref Color value);

        /// <summary>The ambient intensity (the same value as <see cref="ambientIntensity"/>).</summary>
        public static extern float ambientSkyboxAmount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How strongly ambient light lights.</summary>
        public static extern float ambientIntensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The ambient light as spherical harmonics.</summary>
        public static SphericalHarmonicsL2 ambientProbe
        {
            get
            {
                SphericalHarmonicsL2 value;
                INTERNAL_get_ambientProbe(out value);
                return value;
            }
            set { INTERNAL_set_ambientProbe(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_ambientProbe(out SphericalHarmonicsL2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_ambientProbe(ref SphericalHarmonicsL2 value);

        /// <summary>How strongly the skybox is reflected.</summary>
        public static extern float reflectionIntensity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How many times reflections are reflected.</summary>
        public static extern int reflectionBounces
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The size of light halos.</summary>
        public static extern float haloStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The strength of lens flares.</summary>
        public static extern float flareStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How fast lens flares fade, in seconds.</summary>
        public static extern float flareFadeSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The skybox material, or null.</summary>
        public static extern Material skybox
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Where the default reflection comes from.</summary>
        public static extern DefaultReflectionMode defaultReflectionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The size of the default reflection cubemap.</summary>
        public static extern int defaultReflectionResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The cubemap of the default reflection in custom mode, or null.</summary>
        public static extern Cubemap customReflection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Puts every setting back to its default.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Reset();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern RenderSettings GetRenderSettings();
    }
}
