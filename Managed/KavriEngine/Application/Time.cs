using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The game's clocks and frame counters. Times are in seconds. The game clock is scaled by
    /// <see cref="timeScale"/>; the unscaled and real-time clocks are not. Before the game's
    /// settings are loaded every value reads 0 and setting one does nothing.
    /// </summary>
    public static class Time
    {
        /// <summary>
        /// The game time at the start of this frame: seconds since the game started, scaled by
        /// <see cref="timeScale"/> (in FixedUpdate, the time of the current fixed step).
        /// </summary>
        public static extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The game time since the last level finished loading.</summary>
        public static extern float timeSinceLevelLoad { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The game time the last frame took; multiply speeds by it to move at the same pace at
        /// any frame rate. In FixedUpdate it is <see cref="fixedDeltaTime"/>.
        /// </summary>
        public static extern float deltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The game time at the start of the current fixed step.</summary>
        public static extern float fixedTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The time at the start of this frame, not scaled by <see cref="timeScale"/>.</summary>
        public static extern float unscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The time the last frame took, not scaled by <see cref="timeScale"/>.</summary>
        public static extern float unscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// The length of a fixed step, in game time: FixedUpdate runs once per step. Set values
        /// are clamped into [0.0001, 10] (NaN gives the default).
        /// </summary>
        public static extern float fixedDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The most game time one frame may advance, so that a slow frame does not run a burst of
        /// fixed steps; never below <see cref="fixedDeltaTime"/>.
        /// </summary>
        public static extern float maximumDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary><see cref="deltaTime"/> smoothed over recent frames.</summary>
        public static extern float smoothDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// How fast game time runs: 1 real time, 0.5 half speed, 0 stopped (frames and Update
        /// still run). Values outside [0, 100] are refused with an error in the log.
        /// </summary>
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of frames since the game started.</summary>
        public static extern int frameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The number of frames drawn since the game started.</summary>
        public static extern int renderedFrameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// Real seconds since the game started, read when asked (it moves on within a frame, and
        /// while paused).
        /// </summary>
        public static extern float realtimeSinceStartup { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>
        /// When above 0, game time advances by 1 / captureFramerate (times <see cref="timeScale"/>)
        /// each frame whatever the real time, for recording frames at a steady rate; 0 turns it off.
        /// </summary>
        public static extern int captureFramerate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
