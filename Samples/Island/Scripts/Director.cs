using KavriEngine;

namespace Island
{
    // Runs each scene of the sample: shows the title (a text mesh) for titleSeconds of real time,
    // quits on Escape, and on P saves a photo of the screen ("island-photo-<n>.png" beside the
    // game's data folder), which the scripted demo and the tests use to look at the game.
    public class Director : MonoBehaviour
    {
        public GameObject title;
        public float titleSeconds = 3.0f;

        private static int photos;
        private float startedAt;
        private bool quitting;

        void Start()
        {
            startedAt = Time.realtimeSinceStartup;
            Samples.FrameClock.Begin();
            // Batch mode plays the scripted demo: there the game clock advances a fixed 1/50 s a
            // frame (Time.captureFramerate), so the demo's keys, pressed at game times, land on
            // the same frames of the walk however loaded the machine is.
            if (SystemInfo.graphicsDeviceVersion.StartsWith("NULL"))
                Time.captureFramerate = 50;
            Log.Line("director", "scene '" + Application.loadedLevelName + "' starts with " + Voyage.shells +
                                     " shells, " + Voyage.pebbles + " pebbles, health " + Voyage.health);
        }

        void Update()
        {
            if (title != null && title.activeSelf && Time.realtimeSinceStartup - startedAt >= titleSeconds)
            {
                title.SetActive(false);
                Log.Line("director", "the title goes after " + titleSeconds + " s");
            }
            if (Input.GetKeyDown("p"))
            {
                ++photos;
                string name = "island-photo-" + photos + ".png";
                if (SystemInfo.graphicsDeviceVersion.StartsWith("NULL"))
                {
                    // Batch mode draws no screen: there is nothing to photograph.
                    Log.Line("director", "no photo " + photos + ": the null graphics device draws no screen");
                }
                else
                {
                    string folder = System.IO.Path.GetDirectoryName(Application.dataPath);
                    Application.CaptureScreenshot(System.IO.Path.Combine(folder, name));
                    Log.Line("director", "photo " + photos + " asked for as '" + name + "'");
                }
            }
            if (!quitting && Input.GetKeyDown("escape"))
            {
                quitting = true;
                Log.Line("director", "escape pressed in '" + Application.loadedLevelName + "': quitting with " +
                                         Voyage.shells + " shells and " + Voyage.pebbles + " pebbles");
                Log.Line("director", Samples.FrameClock.Report());
                Application.Quit();
            }
        }
    }
}
