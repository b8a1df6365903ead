namespace KavriEngine
{
    /// <summary>How much the networking writes to the log.</summary>
    public enum NetworkLogLevel
    {
        /// <summary>Errors and warnings only.</summary>
        Off = 0,
        /// <summary>Also informational lines.</summary>
        Informational = 1,
        /// <summary>Everything.</summary>
        Full = 3
    }
}
