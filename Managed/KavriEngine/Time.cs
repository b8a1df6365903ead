using System.Runtime.CompilerServices;

namespace KavriEngine
{
    // The game's clocks and frame counters, read from the engine's time manager. Times are in
    // seconds; the frame clock is scaled by timeScale, the unscaled and real-time clocks are not.
    public static class Time
    {
        public static extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float timeSinceLevelLoad { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float deltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Clamped by the engine into [0.0001, 10].
        public static extern float fixedDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Never below fixedDeltaTime.
        public static extern float maximumDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float smoothDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Values outside [0, 100] are refused with an error in the log.
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int frameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int renderedFrameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float realtimeSinceStartup { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern int captureFramerate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
