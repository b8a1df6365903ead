namespace KavriEngine
{
    /// <summary>How an audio source's volume falls with the distance to the listener.</summary>
    public enum AudioRolloffMode
    {
        /// <summary>Min distance / distance beyond the min distance.</summary>
        Logarithmic = 0,
        /// <summary>Straight from full volume at the min distance to silence at the max distance.</summary>
        Linear = 1,
        /// <summary>The source's own curve over distance / max distance.</summary>
        Custom = 2,
    }
}
