namespace KavriEngine
{
    /// <summary>The state of the location service.</summary>
    public enum LocationServiceStatus
    {
        /// <summary>Not started, or stopped.</summary>
        Stopped = 0,

        /// <summary>Started, waiting for the first fix.</summary>
        Initializing = 1,

        /// <summary>Giving locations.</summary>
        Running = 2,

        /// <summary>Could not start (refused by the user, or no fix in time).</summary>
        Failed = 3,
    }
}
