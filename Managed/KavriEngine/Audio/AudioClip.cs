using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A sound that audio sources play: an asset, or one made by a script with <see cref="Create(string, int, int, int,
    /// bool)"/>.
    /// </summary>
    public sealed class AudioClip : Object
    {
        /// <summary>Fills <paramref name="data"/> with the clip's next samples (interleaved).</summary>
        /// <param name="data">The samples to write.</param>
        public delegate void PCMReaderCallback(float[] data);

        /// <summary>Told the sample a script-made clip reads next.</summary>
        /// <param name="position">The sample position.</param>
        public delegate void PCMSetPositionCallback(int position);

        PCMReaderCallback m_PCMReaderCallback;
        PCMSetPositionCallback m_PCMSetPositionCallback;

        AudioClip() { }

        /// <summary>The length in seconds.</summary>
        public extern float length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The length in samples per channel.</summary>
        public extern int samples { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The channel count.</summary>
        public extern int channels { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The sample rate in Hz.</summary>
        public extern int frequency { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>True when the sound can play.</summary>
        public extern bool isReadyToPlay { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How the sound is held while it plays.</summary>
        public extern AudioClipLoadType loadType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>True when the sound is made as the clip loads.</summary>
        public extern bool preloadAudioData { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>True when the sound is opened without blocking.</summary>
        public extern bool loadInBackground { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Where the sound data stands.</summary>
        public extern AudioDataLoadState loadState { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Loads the sound of a clip that is not preloaded; false when there was nothing to do.</summary>
        /// <returns>True when loading began.</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadAudioData();

        /// <summary>Unloads the sound of a clip loaded with <see cref="LoadAudioData"/>.</summary>
        /// <returns>True when it was unloaded.</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool UnloadAudioData();

        /// <summary>Copies samples from <paramref name="offsetSamples"/> on into <paramref name="data"/>.</summary>
        /// <param name="data">Interleaved samples to fill.</param>
        /// <param name="offsetSamples">The first sample per channel.</param>
        /// <returns>True on success.</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetData(float[] data, int offsetSamples);

        /// <summary>Writes <paramref name="data"/> into the clip from <paramref name="offsetSamples"/> on.</summary>
        /// <param name="data">Interleaved samples.</param>
        /// <param name="offsetSamples">The first sample per channel.</param>
        /// <returns>True on success.</returns>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool SetData(float[] data, int offsetSamples);

        /// <summary>A clip of float samples that the script fills with <see cref="SetData"/>.</summary>
        /// <param name="name">The clip's name.</param>
        /// <param name="lengthSamples">Its length in samples per channel.</param>
        /// <param name="channels">Its channel count.</param>
        /// <param name="frequency">Its sample rate in Hz.</param>
        /// <param name="stream">True for a stream.</param>
        /// <returns>The clip.</returns>
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool stream)
        {
            return Create(name, lengthSamples, channels, frequency, stream, null, null);
        }

        /// <summary>A clip whose samples <paramref name="pcmreadercallback"/> writes.</summary>
        /// <param name="name">The clip's name.</param>
        /// <param name="lengthSamples">Its length in samples per channel.</param>
        /// <param name="channels">Its channel count.</param>
        /// <param name="frequency">Its sample rate in Hz.</param>
        /// <param name="stream">True for a stream.</param>
        /// <param name="pcmreadercallback">Writes the samples, a piece at a time.</param>
        /// <returns>The clip.</returns>
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool stream,
                                       PCMReaderCallback pcmreadercallback)
        {
            return Create(name, lengthSamples, channels, frequency, stream, pcmreadercallback, null);
        }

        /// <summary>A clip whose samples <paramref name="pcmreadercallback"/> writes.</summary>
        /// <param name="name">The clip's name.</param>
        /// <param name="lengthSamples">Its length in samples per channel.</param>
        /// <param name="channels">Its channel count.</param>
        /// <param name="frequency">Its sample rate in Hz.</param>
        /// <param name="stream">True for a stream.</param>
        /// <param name="pcmreadercallback">Writes the samples, a piece at a time.</param>
        /// <param name="pcmsetpositioncallback">Told where reading goes on.</param>
        /// <returns>The clip.</returns>
        public static AudioClip Create(string name, int lengthSamples, int channels, int frequency, bool stream,
                                       PCMReaderCallback pcmreadercallback,
                                       PCMSetPositionCallback pcmsetpositioncallback)
        {
            if (name == null)
                throw new System.NullReferenceException();
            if (lengthSamples <= 0)
                throw new System.ArgumentException("Length of created clip must be larger than 0");
            if (channels <= 0)
                throw new System.ArgumentException("Number of channels in created clip must be greater than 0");
            if (frequency <= 0)
                throw new System.ArgumentException("Frequency in created clip must be greater than 0");
            AudioClip clip = Construct_Internal();
            clip.m_PCMReaderCallback = pcmreadercallback;
            clip.m_PCMSetPositionCallback = pcmsetpositioncallback;
            clip.Init_Internal(name, lengthSamples, channels, frequency, stream, pcmreadercallback != null);
            return clip;
        }

        void InvokePCMReaderCallback_Internal(float[] data)
        {
            if (m_PCMReaderCallback != null)
                m_PCMReaderCallback(data);
        }

        void InvokePCMSetPositionCallback_Internal(int position)
        {
            if (m_PCMSetPositionCallback != null)
                m_PCMSetPositionCallback(position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AudioClip Construct_Internal();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Init_Internal(string name, int lengthSamples, int channels, int frequency, bool stream,
                                  bool readerCallbacks);
    }
}
