namespace KavriEngine
{
    /// <summary>Which states a play request stops or fades out.</summary>
    public enum PlayMode
    {
        /// <summary>The states of the same layer.</summary>
        StopSameLayer = 0,

        /// <summary>All states.</summary>
        StopAll = 4
    }
}
