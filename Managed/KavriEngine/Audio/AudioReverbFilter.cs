using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Reverberates the sound of the game object's source or listener; a preset from 0 to 26 supplies most of the
    /// values, 27 uses the component's own.
    /// </summary>
    public sealed class AudioReverbFilter : Behaviour
    {
        /// <summary>The original sound's level in mB, -10000 to 0.</summary>
        public extern float dryLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The room effect's level in mB, -10000 to 0.</summary>
        public extern float room
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The room effect's high-frequency level in mB.</summary>
        public extern float roomHF
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The room effect's low-frequency level in mB.</summary>
        public extern float roomLF
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The reverberation's decay time in seconds, 0.1 to 20.</summary>
        public extern float decayTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The high frequencies' decay time over the decay time, 0.1 to 2.</summary>
        public extern float decayHFRatio
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The early reflections' level in mB.</summary>
        public extern float reflectionsLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The early reflections' delay in seconds.</summary>
        public extern float reflectionsDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The late reverberation's level in mB.</summary>
        public extern float reverbLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The late reverberation's delay after the reflections in seconds.</summary>
        public extern float reverbDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The echo density in percent.</summary>
        public extern float diffusion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The modal density in percent.</summary>
        public extern float density
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The high-frequency reference in Hz.</summary>
        public extern float hfReference
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The low-frequency reference in Hz.</summary>
        public extern float lfReference
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Stored; not used by the mixer.</summary>
        public extern float roomRolloff
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The preset, 0 to 26, or 27 for the component's own values.</summary>
        public extern int reverbPreset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
