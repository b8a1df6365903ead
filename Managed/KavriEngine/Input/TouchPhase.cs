namespace KavriEngine
{
    /// <summary>Where a touch is in its life.</summary>
    public enum TouchPhase
    {
        /// <summary>The finger touched the screen this frame.</summary>
        Began = 0,
        /// <summary>The finger moved this frame.</summary>
        Moved = 1,
        /// <summary>The finger rests without moving.</summary>
        Stationary = 2,
        /// <summary>The finger left the screen.</summary>
        Ended = 3,
        /// <summary>The system stopped tracking the touch.</summary>
        Canceled = 4,
    }
}
