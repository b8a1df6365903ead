using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A sphere of reverberation: the listener within its min distance hears all of its reverb, beyond its max
    /// distance none, and between them a share falling with the distance.
    /// </summary>
    public sealed class AudioReverbZone : Behaviour
    {
        /// <summary>The radius within which the zone's reverb is whole.</summary>
        public extern float minDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The radius beyond which the zone adds no reverb.</summary>
        public extern float maxDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The preset; a new one loads its values into the properties below.</summary>
        public extern AudioReverbPreset reverbPreset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Room level in millibels (-10000 to 0).</summary>
        public extern int room
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Room level at high frequencies in millibels (-10000 to 0).</summary>
        public extern int roomHF
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Room level at low frequencies in millibels (-10000 to 0).</summary>
        public extern int roomLF
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Decay time of the late reverberation in seconds (0.1 to 20).</summary>
        public extern float decayTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>High-frequency to mid-frequency decay time ratio (0.1 to 2).</summary>
        public extern float decayHFRatio
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Early reflections level in millibels (-10000 to 1000).</summary>
        public extern int reflections
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Delay of the early reflections in seconds (0 to 0.3).</summary>
        public extern float reflectionsDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Late reverberation level in millibels (-10000 to 2000).</summary>
        public extern int reverb
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Delay of the late reverberation after the reflections in seconds (0 to 0.1).</summary>
        public extern float reverbDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Reference high frequency in Hz (1000 to 20000).</summary>
        public extern float HFReference
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Reference low frequency in Hz (20 to 1000).</summary>
        public extern float LFReference
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Kept for older projects (0 to 10); it changes nothing heard.</summary>
        public extern float roomRolloffFactor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Echo density of the late reverberation in percent (0 to 100).</summary>
        public extern float diffusion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Modal density of the late reverberation in percent (0 to 100).</summary>
        public extern float density
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
