using KavriEngine;

namespace Orbit
{
    // P saves a photo of the screen, "orbit-photo-<n>.png" beside the game's data folder, n
    // counting from 1 over the whole run.
    public class PhotoKey : Lifecycle
    {
        private static int photos;

        void Update()
        {
            if (!Input.GetKeyDown("p"))
                return;
            ++photos;
            string fileName = "orbit-photo-" + photos + ".png";
            string path = System.IO.Path.Combine(System.IO.Path.GetDirectoryName(Application.dataPath), fileName);
            Application.CaptureScreenshot(path);
            Log("photo " + photos + " asked for as '" + fileName + "'");
        }
    }
}
