using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Lets frequencies above the cutoff through (a two-pole filter on the sound of the game object's source or
    /// listener).
    /// </summary>
    public sealed class AudioHighPassFilter : Behaviour
    {
        /// <summary>The cutoff frequency in Hz, 10 to 22000.</summary>
        public extern float cutoffFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The resonance, 1 to 10.</summary>
        public extern float highpassResonanceQ
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
