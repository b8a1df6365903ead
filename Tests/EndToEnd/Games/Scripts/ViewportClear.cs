using KavriEngine;

namespace ClearTests
{
    // After the camera has drawn, clears a viewport in the lower left of the 320 x 240 screen
    // (x 40 to 160, y 30 to 120 from the bottom) to red: what lies outside the viewport keeps the
    // camera's picture.
    public class ViewportClear : MonoBehaviour
    {
        void OnPostRender()
        {
            GL.Viewport(new Rect(40, 30, 120, 90));
            GL.Clear(false, true, Color.red);
        }
    }
}
