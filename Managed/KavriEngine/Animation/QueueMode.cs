namespace KavriEngine
{
    /// <summary>When a queued state starts.</summary>
    public enum QueueMode
    {
        /// <summary>When the other states have finished.</summary>
        CompleteOthers = 0,

        /// <summary>At once.</summary>
        PlayNow = 2
    }
}
