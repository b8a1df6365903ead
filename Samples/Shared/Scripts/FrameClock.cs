using KavriEngine;

namespace Samples
{
    // The frames of a play and the real time they took, from the first scene's start: a sample
    // logs its frame time when its scripted demo ends, so a run's log tells how fast it played.
    public static class FrameClock
    {
        private static float startedAt = -1.0f;
        private static int startFrame;

        // Starts the clock on the first call; later scenes' calls leave it running.
        public static void Begin()
        {
            if (startedAt >= 0.0f)
                return;
            startedAt = Time.realtimeSinceStartup;
            startFrame = Time.frameCount;
        }

        // "frame time: 16.7 ms a frame on average over 1200 frames (20.0 s of real time)".
        public static string Report()
        {
            if (startedAt < 0.0f)
                return "frame time: not measured (the clock never started)";
            int frames = Time.frameCount - startFrame;
            float seconds = Time.realtimeSinceStartup - startedAt;
            System.Globalization.CultureInfo invariant = System.Globalization.CultureInfo.InvariantCulture;
            string average = frames > 0 ? (1000.0f * seconds / frames).ToString("F1", invariant) : "no";
            return "frame time: " + average + " ms a frame on average over " + frames + " frames (" +
                   seconds.ToString("F1", invariant) + " s of real time)";
        }
    }
}
