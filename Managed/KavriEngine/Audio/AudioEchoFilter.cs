using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Repeats the sound of the game object's source or listener after a delay, each repeat scaled by the decay ratio.
    /// </summary>
    public sealed class AudioEchoFilter : Behaviour
    {
        /// <summary>The delay in milliseconds, 10 to 5000 (whole milliseconds).</summary>
        public extern float delay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Each repeat's scale, 0 to 1.</summary>
        public extern float decayRatio
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The level of the original sound, 0 to 1.</summary>
        public extern float dryMix
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The level of the repeats, 0 to 1.</summary>
        public extern float wetMix
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
