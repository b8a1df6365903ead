using KavriEngine;

namespace InputTests
{
    // Logs the screen's size whenever it changes ("screen: <width> <height>"), with the size of
    // the camera's pixel rectangle.
    public class ResizeProbe : MonoBehaviour
    {
        int width;
        int height;

        void Update()
        {
            if (Screen.width == width && Screen.height == height)
                return;
            width = Screen.width;
            height = Screen.height;
            Rect pixels = GetComponent<Camera>().pixelRect;
            Debug.Log("screen: " + width + " " + height + " camera " + pixels.width + " " + pixels.height);
        }
    }
}
