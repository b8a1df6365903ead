namespace KavriEngine
{
    /// <summary>
    /// The audio system's start-up settings, as <see cref="AudioSettings.GetConfiguration"/> reports them
    /// and <see cref="AudioSettings.Reset"/> applies them.
    /// </summary>
    public struct AudioConfiguration
    {
        /// <summary>The output channel layout.</summary>
        public AudioSpeakerMode speakerMode;

        /// <summary>The length of the mixer's blocks, in sample frames.</summary>
        public int dspBufferSize;

        /// <summary>The output sample rate, in Hz.</summary>
        public int sampleRate;

        /// <summary>How many voices are mixed at most.</summary>
        public int numRealVoices;

        /// <summary>How many sounds may play at once, heard or not.</summary>
        public int numVirtualVoices;
    }
}
