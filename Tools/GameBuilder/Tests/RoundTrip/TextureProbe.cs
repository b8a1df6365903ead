using KavriEngine;

namespace Probe
{
    // Loads the game's texture from its resources, prints what it reads of it, and quits.
    public class TextureProbe : MonoBehaviour
    {
        void Start()
        {
            Texture2D texture = Resources.Load("Art/Tiles") as Texture2D;
            if (texture == null)
            {
                Debug.Log("[Texture] not loaded");
            }
            else
            {
                Color32[] pixels = texture.GetPixels32();
                Debug.Log("[Texture] " + texture.name + " " + texture.width + "x" + texture.height + " " +
                          texture.format + " " + texture.filterMode + " " + texture.wrapMode + " mips " +
                          texture.mipmapCount + " | (3, 0) " + pixels[3].r + "," + pixels[3].g + "," + pixels[3].b +
                          "," + pixels[3].a + " | (0, 1) green " + texture.GetPixel(0, 1).g.ToString("0.000"));
            }
            Application.Quit();
        }
    }
}
