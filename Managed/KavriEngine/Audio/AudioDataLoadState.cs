namespace KavriEngine
{
    /// <summary>Where a clip's sound data stands.</summary>
    public enum AudioDataLoadState
    {
        /// <summary>Not loaded.</summary>
        Unloaded = 0,
        /// <summary>Being loaded.</summary>
        Loading = 1,
        /// <summary>Loaded and ready to play.</summary>
        Loaded = 2,
        /// <summary>Loading failed.</summary>
        Failed = 3,
    }
}
