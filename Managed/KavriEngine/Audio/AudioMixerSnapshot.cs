using System.Runtime.CompilerServices;

namespace KavriEngine.Audio
{
    /// <summary>A snapshot of every parameter of a mixer, found in the mixer by its name.</summary>
    public sealed class AudioMixerSnapshot : Object
    {
        AudioMixerSnapshot() { }

        /// <summary>The mixer the snapshot belongs to.</summary>
        public extern AudioMixer audioMixer { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Moves the mixer's parameters to this snapshot over the time given.</summary>
        /// <param name="timeToReach">Seconds until the snapshot is reached.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void TransitionTo(float timeToReach);
    }
}
