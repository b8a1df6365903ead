using KavriEngine;

namespace RealtimeGITests
{
    // Logs the rendering path its camera draws with, once its first frame is drawn: what the
    // camera asks for may fall back (an orthographic camera is drawn forward), and a frame alone
    // does not always tell which path drew it.
    public class RenderingPathReport : MonoBehaviour
    {
        private bool reported;

        void OnPostRender()
        {
            if (reported)
                return;
            reported = true;
            Debug.Log("[RenderingPath] " + GetComponent<Camera>().actualRenderingPath);
        }
    }
}
