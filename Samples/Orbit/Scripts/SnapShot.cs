using KavriEngine;

namespace Orbit
{
    // Asks for a screenshot of the frame once the scene has run for the given time, written beside
    // the game's data folder. In batch mode the null graphics device draws nothing, so there is no
    // screen to take: the script says so instead of asking.
    public class SnapShot : Lifecycle
    {
        public float afterSeconds = 1.0f;
        public string fileName = "orbit.png";

        private bool taken;

        void Update()
        {
            updateCount++;
            if (taken || Time.timeSinceLevelLoad < afterSeconds)
                return;
            taken = true;
            if (SystemInfo.graphicsDeviceVersion.StartsWith("NULL"))
            {
                Log("no screenshot in '" + fileName + "': the null graphics device draws no screen");
                return;
            }
            string path = System.IO.Path.Combine(System.IO.Path.GetDirectoryName(Application.dataPath), fileName);
            Application.CaptureScreenshot(path);
            Log("asked for a screenshot in '" + fileName + "' beside the game's data folder");
        }
    }
}
