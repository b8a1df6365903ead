using KavriEngine;

namespace ReadBackTests
{
    // After the camera has cleared the screen to (1, 0.5, 0.25), reads a 4 x 4 corner of it into
    // an RGB24 texture that was filled with black, and logs the texel the read wrote: the
    // rendered colour, not the texture's old pixels.
    public class ReadBack : MonoBehaviour
    {
        int frames;

        void OnPostRender()
        {
            frames++;
            if (frames != 3)
                return;
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGB24, false);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 4; x++)
                    texture.SetPixel(x, y, Color.black);
            texture.Apply(false);
            texture.ReadPixels(new Rect(8, 8, 4, 4), 0, 0);
            Color texel = texture.GetPixel(1, 2);
            Debug.Log("ReadBack texel " + Mathf.RoundToInt(texel.r * 255) + " " + Mathf.RoundToInt(texel.g * 255) + " "
                      + Mathf.RoundToInt(texel.b * 255));
        }
    }
}
