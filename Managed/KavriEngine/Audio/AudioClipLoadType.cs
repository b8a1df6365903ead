namespace KavriEngine
{
    /// <summary>How a clip's sound is held while it plays.</summary>
    public enum AudioClipLoadType
    {
        /// <summary>Decoded into memory when the clip loads.</summary>
        DecompressOnLoad = 0,
        /// <summary>Kept compressed in memory and decoded while it plays.</summary>
        CompressedInMemory = 1,
        /// <summary>Read from its file while it plays.</summary>
        Streaming = 2,
    }
}
