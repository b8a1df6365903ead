using System.Runtime.CompilerServices;

namespace KavriEngine.Audio
{
    /// <summary>
    /// A mixer asset: groups that audio sources output to, effects, snapshots of every parameter and
    /// the parameters exposed to scripts by name. Its output feeds a group of another mixer, or the
    /// listener.
    /// </summary>
    public sealed class AudioMixer : Object
    {
        AudioMixer() { }

        /// <summary>The group of another mixer this mixer's output feeds; null for the listener.</summary>
        public extern AudioMixerGroup outputAudioMixerGroup
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The groups whose path ("/Master/Music") contains the text, master first, each before its
        /// children.</summary>
        /// <param name="subPath">The text to find in the groups' paths.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioMixerGroup[] FindMatchingGroups(string subPath);

        /// <summary>The first snapshot with exactly this name, or null.</summary>
        /// <param name="name">The snapshot's name.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AudioMixerSnapshot FindSnapshot(string name);

        /// <summary>Moves every parameter to the weighted mean of the snapshots over the time given.</summary>
        /// <param name="snapshots">Snapshots of this mixer.</param>
        /// <param name="weights">One weight per snapshot (negative weights count as 0).</param>
        /// <param name="timeToReach">Seconds until the mix is reached.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void TransitionToSnapshots(AudioMixerSnapshot[] snapshots, float[] weights, float timeToReach);

        /// <summary>Sets an exposed parameter, which then stays until it is cleared; false for an unknown
        /// name.</summary>
        /// <param name="name">The exposed parameter's name.</param>
        /// <param name="value">Its value (decibels for volumes and wet levels).</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetFloat(string name, float value);

        /// <summary>Lets the snapshots drive an exposed parameter again; false for an unknown name.</summary>
        /// <param name="name">The exposed parameter's name.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool ClearFloat(string name);

        /// <summary>An exposed parameter's value at the last update; false for an unknown name.</summary>
        /// <param name="name">The exposed parameter's name.</param>
        /// <param name="value">Its value.</param>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetFloat(string name, out float value);
    }
}
