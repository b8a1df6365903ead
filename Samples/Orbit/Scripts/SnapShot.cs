using KavriEngine;

namespace Orbit
{
    // Asks for a screenshot of the frame once the scene has run for the given time, written beside
    // the game's data folder (in batch mode there is no screen: the engine logs that it could not
    // take one).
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
            string path = System.IO.Path.Combine(System.IO.Path.GetDirectoryName(Application.dataPath), fileName);
            Application.CaptureScreenshot(path);
            Log("asked for a screenshot in '" + fileName + "' beside the game's data folder");
        }
    }
}
