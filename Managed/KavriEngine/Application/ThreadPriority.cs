namespace KavriEngine
{
    /// <summary>
    /// The priority of background loading (<see cref="Application.backgroundLoadingPriority"/>):
    /// how many milliseconds of each frame the main thread may spend finishing loaded data.
    /// </summary>
    public enum ThreadPriority
    {
        /// <summary>2 milliseconds a frame: loading disturbs the game least.</summary>
        Low = 0,

        /// <summary>4 milliseconds a frame.</summary>
        BelowNormal = 1,

        /// <summary>10 milliseconds a frame.</summary>
        Normal = 2,

        /// <summary>50 milliseconds a frame: loading finishes soonest.</summary>
        High = 4
    }
}
