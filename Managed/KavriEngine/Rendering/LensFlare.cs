using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Draws a flare where its game object shines.</summary>
    public sealed class LensFlare : Behaviour
    {
        /// <summary>The flare asset drawn, or null.</summary>
        public extern Flare flare
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The flare's brightness.</summary>
        public extern float brightness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How fast the flare fades in and out.</summary>
        public extern float fadeSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The flare's colour.</summary>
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_color(ref Color value);
    }
}
