namespace KavriEngine
{
    /// <summary>One game's download cache, as <see cref="Caching.index"/> lists it.</summary>
    public struct CacheIndex
    {
        /// <summary>The name of the game's cache folder.</summary>
        public string name;

        /// <summary>The bytes it takes in the cache.</summary>
        public int bytesUsed;

        /// <summary>When it expires, in seconds since 1970 (the low 32 bits).</summary>
        public int expires;
    }
}
