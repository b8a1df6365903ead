using KavriEngine;

namespace DrawingTests
{
    // Draws a texture twice over the camera's image after it has rendered, in pixels with the
    // origin at the top left: as it is (mid grey, the default colour) at (40, 40), and tinted
    // (0.25, 0.5, 0.5), so at half its red, at (200, 40); both 80 pixels square.
    public class TextureOverlay : MonoBehaviour
    {
        public string texturePath = "";

        private Texture2D texture;

        void Start()
        {
            texture = Resources.Load(texturePath) as Texture2D;
            if (texture == null)
                Debug.LogError("[Overlay] no texture at '" + texturePath + "'");
        }

        void OnPostRender()
        {
            if (texture == null)
                return;
            GL.PushMatrix();
            GL.LoadPixelMatrix(0, Screen.width, Screen.height, 0);
            Graphics.DrawTexture(new Rect(40, 40, 80, 80), texture);
            Graphics.DrawTexture(new Rect(200, 40, 80, 80), texture, new Rect(0, 0, 1, 1), 0, 0, 0, 0,
                new Color(0.25f, 0.5f, 0.5f, 0.5f));
            GL.PopMatrix();
        }
    }
}
