using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The download cache that WWW.LoadFromCacheOrDownload keeps asset
    /// bundles in, per user and per game: what it holds, the space it may take and how long an
    /// unused entry stays.
    /// </summary>
    public sealed class Caching
    {
        /// <summary>Every game's cache on this machine.</summary>
        public static extern CacheIndex[] index { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The most bytes the game's cache may take.</summary>
        public static extern long maximumAvailableDiskSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The bytes still free under the maximum.</summary>
        public static extern long spaceFree { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The same as <see cref="spaceFree"/>.</summary>
        public static extern long spaceAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The bytes the cache takes.</summary>
        public static extern long spaceOccupied { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The same as <see cref="spaceOccupied"/>.</summary>
        public static extern long spaceUsed { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Seconds an entry stays unused before it is deleted (at most 150 days).</summary>
        public static extern int expirationDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether cached downloads look in the cache first.</summary>
        public static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the cache has finished reading its folder.</summary>
        public static extern bool ready { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Deletes the game's cache; false while a loaded bundle holds an entry.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanCache();

        /// <summary>Deletes the named game's cache folder.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanNamedCache(string name);

        /// <summary>Always false: single entries are not deleted by URL.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool DeleteFromCache(string url);

        /// <summary>Always -1.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetVersionFromCache(string url);

        /// <summary>Whether the cache holds the URL in the version given.</summary>
        public static bool IsVersionCached(string url, int version)
        {
            return IsVersionCached(url, WWW.VersionHash(version));
        }

        /// <summary>Whether the cache holds the URL in the version given.</summary>
        public static bool IsVersionCached(string url, Hash128 hash)
        {
            return INTERNAL_CALL_IsVersionCached(url, ref hash);
        }

        /// <summary>Marks the cached version as used now; false when it is not cached.</summary>
        public static bool MarkAsUsed(string url, int version)
        {
            return MarkAsUsed(url, WWW.VersionHash(version));
        }

        /// <summary>Marks the cached version as used now; false when it is not cached.</summary>
        public static bool MarkAsUsed(string url, Hash128 hash)
        {
            return INTERNAL_CALL_MarkAsUsed(url, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsVersionCached(string url, ref Hash128 hash);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_MarkAsUsed(string url, ref Hash128 hash);
    }
}
