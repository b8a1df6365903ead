namespace KavriEngine
{
    /// <summary>How a network view keeps its observed component in step.</summary>
    public enum NetworkStateSynchronization
    {
        /// <summary>No state is sent.</summary>
        Off = 0,
        /// <summary>Reliable, only the values that changed.</summary>
        ReliableDeltaCompressed = 1,
        /// <summary>Unreliable, the whole state each time.</summary>
        Unreliable = 2
    }
}
