namespace KavriEngine
{
    /// <summary>The kind of an encoded sound file a download brings (WWW.GetAudioClip).</summary>
    public enum AudioType
    {
        /// <summary>Taken from the URL's extension.</summary>
        UNKNOWN = 0,
        /// <summary>An Impulse Tracker module.</summary>
        IT = 10,
        /// <summary>A ProTracker module.</summary>
        MOD = 12,
        /// <summary>MPEG audio (not played).</summary>
        MPEG = 13,
        /// <summary>Ogg Vorbis.</summary>
        OGGVORBIS = 14,
        /// <summary>A Scream Tracker 3 module.</summary>
        S3M = 17,
        /// <summary>A WAV file.</summary>
        WAV = 20,
        /// <summary>A FastTracker 2 module.</summary>
        XM = 21,
    }
}
