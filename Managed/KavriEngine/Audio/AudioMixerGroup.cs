using System.Runtime.CompilerServices;

namespace KavriEngine.Audio
{
    /// <summary>A group of a mixer: audio sources output to it.</summary>
    public sealed class AudioMixerGroup : Object
    {
        AudioMixerGroup() { }

        /// <summary>The mixer the group belongs to.</summary>
        public extern AudioMixer audioMixer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
