using System.Collections.Generic;
using KavriEngine;

namespace Samples
{
    // An image on a canvas: fills its rect transform's rectangle with a texture of the game's
    // resources (texturePath, loaded by Resources.Load) tinted by color, or with the plain colour
    // when no texture is named. Needs a CanvasRenderer on its game object, below a Canvas.
    public class HudImage : MonoBehaviour
    {
        public string texturePath = "";
        public Color32 color = new Color32(255, 255, 255, 255);

        private CanvasRenderer canvasRenderer;
        private RectTransform rectTransform;
        private readonly List<UIVertex> vertices = new List<UIVertex>();

        void Start()
        {
            canvasRenderer = GetComponent<CanvasRenderer>();
            rectTransform = transform as RectTransform;
            if (canvasRenderer == null || rectTransform == null)
            {
                Debug.LogError("[HudImage] '" + name + "' needs a CanvasRenderer and a RectTransform");
                enabled = false;
                return;
            }
            Texture2D texture = null;
            if (texturePath != "")
            {
                texture = Resources.Load<Texture2D>(texturePath);
                if (texture == null)
                    Debug.LogError("[HudImage] '" + name + "': no texture at '" + texturePath + "'");
            }
            canvasRenderer.SetMaterial(Canvas.GetDefaultCanvasMaterial(), texture);
        }

        // Laid out each frame, so the image follows its rectangle as anchors or the screen change.
        void Update()
        {
            HudQuad.Fill(vertices, rectTransform.rect, color);
            canvasRenderer.SetVertices(vertices);
        }
    }
}
