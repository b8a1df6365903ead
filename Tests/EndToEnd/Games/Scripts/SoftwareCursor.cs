using KavriEngine;

namespace InputTests
{
    // Makes a 12 x 12 texture, red with a green top-left pixel, and sets it as a software cursor
    // with its hotspot on that pixel; logs "cursor: set".
    public class SoftwareCursor : MonoBehaviour
    {
        void Start()
        {
            Texture2D texture = new Texture2D(12, 12, TextureFormat.RGBA32, false);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                    texture.SetPixel(x, y, new Color(1.0f, 0.0f, 0.0f, 1.0f));
            // The texture's rows count up from the bottom: row 11 is the top one.
            texture.SetPixel(0, 11, new Color(0.0f, 1.0f, 0.0f, 1.0f));
            texture.filterMode = FilterMode.Point;
            texture.Apply();
            Cursor.SetCursor(texture, new Vector2(0.0f, 0.0f), CursorMode.ForceSoftware);
            Debug.Log("cursor: set");
        }
    }
}
