using System.IO;
using KavriEngine;

namespace ScreenshotTests
{
    // Asks for a screenshot at twice the screen's size in the third frame, beside the data folder.
    public class SuperSizeShot : MonoBehaviour
    {
        int m_Frames;

        void Update()
        {
            if (++m_Frames != 3)
                return;
            string path = Path.Combine(Path.GetDirectoryName(Application.dataPath), "supersize.png");
            Application.CaptureScreenshot(path, 2);
            Debug.Log("super-size screenshot asked: " + path);
        }
    }
}
