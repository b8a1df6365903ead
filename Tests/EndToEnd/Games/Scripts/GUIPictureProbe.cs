using KavriEngine;

namespace GUITests
{
    // A picture two texels wide and one high (red, then green, point filtered) drawn by OnGUI in
    // each of GUI.DrawTexture's scale modes, in pixels from the top left: stretched over
    // (20, 20, 80, 40), fitted into (120, 20, 80, 80) and cropped to (220, 20, 40, 40); and a
    // render texture the picture was copied into, stretched over (20, 120, 80, 40).
    public class GUIPictureProbe : MonoBehaviour
    {
        Texture2D picture;
        RenderTexture copy;

        void Start()
        {
            picture = new Texture2D(2, 1, TextureFormat.RGBA32, false);
            picture.filterMode = FilterMode.Point;
            picture.SetPixel(0, 0, Color.red);
            picture.SetPixel(1, 0, Color.green);
            picture.Apply();
            copy = new RenderTexture(2, 1, 0);
            copy.filterMode = FilterMode.Point;
            Graphics.Blit(picture, copy);
        }

        void OnGUI()
        {
            if (picture == null)
                return;
            GUI.DrawTexture(new Rect(20, 20, 80, 40), picture);
            GUI.DrawTexture(new Rect(120, 20, 80, 80), picture, ScaleMode.ScaleToFit);
            GUI.DrawTexture(new Rect(220, 20, 40, 40), picture, ScaleMode.ScaleAndCrop);
            GUI.DrawTexture(new Rect(20, 120, 80, 40), copy);
        }
    }
}
