namespace KavriEngine
{
    /// <summary>An entry of the download cache's index. The download cache is not built in this player yet.</summary>
    public struct CacheIndex
    {
        /// <summary>The name of the cached download.</summary>
        public string name;

        /// <summary>The bytes it takes in the cache.</summary>
        public int bytesUsed;

        /// <summary>When it expires.</summary>
        public int expires;
    }
}
