namespace KavriEngine
{
    /// <summary>How much memory the generator may keep for a procedural material.</summary>
    public enum ProceduralCacheSize
    {
        /// <summary>128 MiB.</summary>
        Tiny = 0,
        /// <summary>256 MiB.</summary>
        Medium = 1,
        /// <summary>512 MiB.</summary>
        Heavy = 2,
        /// <summary>No limit.</summary>
        NoLimit = 3,
        /// <summary>Nothing is kept.</summary>
        None = 4
    }
}
