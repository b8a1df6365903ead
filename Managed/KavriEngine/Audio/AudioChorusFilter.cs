using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Mixes three modulated delayed copies into the sound of the game object's source or listener.</summary>
    public sealed class AudioChorusFilter : Behaviour
    {
        /// <summary>The level of the original sound, 0 to 1.</summary>
        public extern float dryMix
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The first tap's level, 0 to 1.</summary>
        public extern float wetMix1
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The second tap's level, 0 to 1.</summary>
        public extern float wetMix2
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The third tap's level, 0 to 1.</summary>
        public extern float wetMix3
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The delay in milliseconds, 0.1 to 100.</summary>
        public extern float delay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The modulation rate in Hz, 0 to 20.</summary>
        public extern float rate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The modulation depth, 0 to 1.</summary>
        public extern float depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Not used: reads 0 and ignores what it is given.</summary>
        public extern float feedback
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
