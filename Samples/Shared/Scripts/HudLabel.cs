using System.Collections.Generic;
using KavriEngine;

namespace Samples
{
    // A text label on a canvas: the text generator lays the text out in the rect transform's
    // rectangle (by alignment, wrapped at its width when wrap is set), and the canvas renderer draws
    // the glyphs with the canvas's text material. With shadow, a dark copy one pixel down and right
    // keeps the text readable on a bright sky. Needs a CanvasRenderer on its game object, below a
    // Canvas, and a font among the game's resources (fontPath). Set text from another script at
    // any time: the label is laid out again each frame.
    public class HudLabel : MonoBehaviour
    {
        public string text = "";
        public string fontPath = "Fonts/Sans";
        public int fontSize = 16;
        public Color color = Color.white;
        public TextAnchor alignment = TextAnchor.MiddleCenter;
        public bool wrap = false;
        public bool shadow = true;
        public Color32 shadowColor = new Color32(0, 0, 0, 204);

        private CanvasRenderer canvasRenderer;
        private RectTransform rectTransform;
        private Font font;
        private TextGenerator generator;
        private readonly List<UIVertex> glyphs = new List<UIVertex>();
        private readonly List<UIVertex> vertices = new List<UIVertex>();

        void Start()
        {
            canvasRenderer = GetComponent<CanvasRenderer>();
            rectTransform = transform as RectTransform;
            font = Resources.Load<Font>(fontPath);
            if (canvasRenderer == null || rectTransform == null)
                Debug.LogError("[HudLabel] '" + name + "' needs a CanvasRenderer and a RectTransform");
            else if (font == null)
                Debug.LogError("[HudLabel] '" + name + "': no font at '" + fontPath + "'");
            if (canvasRenderer == null || rectTransform == null || font == null)
            {
                enabled = false;
                return;
            }
            generator = new TextGenerator();
        }

        void Update()
        {
            // The font's texture holds the glyphs asked for; the generator lays out only those.
            font.RequestCharactersInTexture(text, fontSize);
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = font;
            settings.fontSize = fontSize;
            settings.color = color;
            settings.lineSpacing = 1;
            settings.textAnchor = alignment;
            settings.horizontalOverflow = wrap ? HorizontalWrapMode.Wrap : HorizontalWrapMode.Overflow;
            settings.verticalOverflow = VerticalWrapMode.Overflow;
            settings.generationExtents = rectTransform.rect.size;
            settings.pivot = rectTransform.pivot;
            generator.Populate(text, settings);
            generator.GetVertices(glyphs);
            vertices.Clear();
            if (shadow)
            {
                foreach (UIVertex glyph in glyphs)
                {
                    UIVertex copy = glyph;
                    copy.position += new Vector3(1, -1, 0);
                    copy.color = shadowColor;
                    vertices.Add(copy);
                }
            }
            vertices.AddRange(glyphs);
            canvasRenderer.SetMaterial(Canvas.GetDefaultCanvasTextMaterial(), font.material.mainTexture);
            canvasRenderer.SetVertices(vertices);
        }

        void OnDestroy()
        {
            if (generator != null)
                generator.Dispose();
        }
    }
}
