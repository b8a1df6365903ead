using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The audio system's configuration and clock. Without a running audio system the values read 0 and
    /// <see cref="Reset"/> answers false.
    /// </summary>
    public static class AudioSettings
    {
        /// <summary>Called after the audio system restarted or its output device changed.</summary>
        /// <param name="deviceWasChanged">True when the output device changed.</param>
        public delegate void AudioConfigurationChangeHandler(bool deviceWasChanged);

        /// <summary>
        /// Raised after every restart of the audio system and every change of the output device. A handler
        /// that resets the audio system again is refused after two nested calls.
        /// </summary>
        public static event AudioConfigurationChangeHandler OnAudioConfigurationChanged;

        /// <summary>The speaker mode the output device is set to.</summary>
        public static extern AudioSpeakerMode driverCapabilities { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The speaker mode of the audio configuration. Setting it is deprecated: it restarts the audio system
        /// with the changed configuration (use <see cref="Reset"/>).
        /// </summary>
        public static extern AudioSpeakerMode speakerMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The audio clock in seconds: the samples the mixer has output, less the time audio was paused.
        /// </summary>
        public static extern double dspTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The mixer's output rate in Hz. Setting it is deprecated: it restarts the audio system with the
        /// changed configuration (use <see cref="Reset"/>).
        /// </summary>
        public static extern int outputSampleRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The mixer's block length in sample frames and its number of blocks.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetDSPBufferSize(out int bufferLength, out int numBuffers);

        /// <summary>Deprecated: restarts the audio system with another block length.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetDSPBufferSize(int bufferLength, int numBuffers);

        /// <summary>The audio system's current configuration.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AudioConfiguration GetConfiguration();

        /// <summary>Restarts the audio system with the configuration; false when it does not run afterwards.</summary>
        public static bool Reset(AudioConfiguration config)
        {
            return INTERNAL_CALL_Reset(ref config);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Reset(ref AudioConfiguration config);

        // Called by the engine after a restart or a device change.
        internal static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
        {
            if (OnAudioConfigurationChanged != null)
                OnAudioConfigurationChanged(deviceWasChanged);
        }
    }
}
