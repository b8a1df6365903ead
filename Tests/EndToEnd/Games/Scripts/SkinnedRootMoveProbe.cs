using KavriEngine;

namespace SkinnedTests
{
    // On the camera of a skinned arm whose root bone (the Shoulder) starts far to the right, out of
    // sight: reads the pixel where the arm's lower half shows once the Shoulder stands below the
    // camera, in frame 3 (before it moved there: the background) and in frame 6 (the Shoulder moved
    // there after frame 3), logging "[SkinnedRootMove] <when> r g b", then quits.
    public class SkinnedRootMoveProbe : MonoBehaviour
    {
        int frames;
        Texture2D texel;

        void OnPostRender()
        {
            frames++;
            if (frames != 3 && frames != 6)
                return;
            if (texel == null)
                texel = new Texture2D(1, 1, TextureFormat.RGB24, false);
            texel.ReadPixels(new Rect(160, 89, 1, 1), 0, 0);
            Color c = texel.GetPixel(0, 0);
            Debug.Log("[SkinnedRootMove] " + (frames == 3 ? "away" : "moved") + " " + Mathf.RoundToInt(c.r * 255) +
                      " " + Mathf.RoundToInt(c.g * 255) + " " + Mathf.RoundToInt(c.b * 255));
            if (frames == 3)
                GameObject.Find("Shoulder").transform.position = new Vector3(0, -1, 0);
            else
                Application.Quit();
        }
    }
}
