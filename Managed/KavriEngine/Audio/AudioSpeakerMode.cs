namespace KavriEngine
{
    /// <summary>The output channel layouts of the audio system.</summary>
    public enum AudioSpeakerMode
    {
        /// <summary>As many channels as the output device has, unmapped.</summary>
        Raw = 0,
        /// <summary>One channel.</summary>
        Mono = 1,
        /// <summary>Left and right.</summary>
        Stereo = 2,
        /// <summary>Front left and right, back left and right.</summary>
        Quad = 3,
        /// <summary>Quad with a front centre channel.</summary>
        Surround = 4,
        /// <summary>Six channels: surround with a subwoofer.</summary>
        Mode5point1 = 5,
        /// <summary>Eight channels: 5.1 with side left and right.</summary>
        Mode7point1 = 6,
        /// <summary>5.1 encoded into two channels; the audio system falls back to stereo when it cannot.</summary>
        Matrix = 7,
    }
}
