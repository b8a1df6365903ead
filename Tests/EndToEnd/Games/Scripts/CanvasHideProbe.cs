using KavriEngine;

namespace UITests
{
    // On the camera that sees a world-space canvas whose green board hangs below a holder: reads
    // the screen's centre after the camera drew, in frame 3 (the board shown), frame 6 (the holder
    // deactivated after frame 3) and frame 9 (activated again after frame 6), logging
    // "[CanvasHide] <when> r g b" each time, then quits.
    public class CanvasHideProbe : MonoBehaviour
    {
        int frames;
        Texture2D texel;
        GameObject holder;

        void Start()
        {
            holder = GameObject.Find("Holder");
        }

        void OnPostRender()
        {
            frames++;
            if (frames != 3 && frames != 6 && frames != 9)
                return;
            if (texel == null)
                texel = new Texture2D(1, 1, TextureFormat.RGB24, false);
            texel.ReadPixels(new Rect(160, 120, 1, 1), 0, 0);
            Color c = texel.GetPixel(0, 0);
            string when = frames == 3 ? "shown" : frames == 6 ? "hidden" : "back";
            Debug.Log("[CanvasHide] " + when + " " + Mathf.RoundToInt(c.r * 255) + " " + Mathf.RoundToInt(c.g * 255) +
                      " " + Mathf.RoundToInt(c.b * 255));
            if (frames == 3)
                holder.SetActive(false);
            else if (frames == 6)
                holder.SetActive(true);
            else
                Application.Quit();
        }
    }
}
