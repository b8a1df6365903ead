using System.Collections.Generic;
using KavriEngine;

namespace Island
{
    // A line of text on the heads-up canvas: the text generator lays the text out in the rect
    // transform's rectangle (centred), and the canvas renderer draws its glyph quads with the
    // canvas's text material over the font's texture. Laid out again each frame it shows, so the
    // label follows its rectangle and a font texture rebuilt for new characters.
    public class CanvasLabel : MonoBehaviour
    {
        public string text = "";
        public string fontPath = "Fonts/Sans";
        public int fontSize = 16;
        public Color color = Color.white;

        private CanvasRenderer canvasRenderer;
        private RectTransform rectTransform;
        private Font font;
        private TextGenerator generator;
        private readonly List<UIVertex> vertices = new List<UIVertex>();

        void Start()
        {
            canvasRenderer = GetComponent<CanvasRenderer>();
            rectTransform = (RectTransform)transform;
            font = Resources.Load<Font>(fontPath);
            if (font == null)
                Debug.LogError("[label] '" + name + "': no font at '" + fontPath + "'");
            generator = new TextGenerator();
        }

        void Update()
        {
            if (font == null)
                return;
            // The font's texture holds the glyphs asked for; the generator lays out only those.
            font.RequestCharactersInTexture(text, fontSize);
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = font;
            settings.fontSize = fontSize;
            settings.color = color;
            settings.lineSpacing = 1;
            settings.textAnchor = TextAnchor.MiddleCenter;
            settings.horizontalOverflow = HorizontalWrapMode.Overflow;
            settings.verticalOverflow = VerticalWrapMode.Overflow;
            settings.generationExtents = rectTransform.rect.size;
            settings.pivot = rectTransform.pivot;
            generator.Populate(text, settings);
            generator.GetVertices(vertices);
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
