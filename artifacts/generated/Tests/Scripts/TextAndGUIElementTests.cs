using System;
using System.Collections.Generic;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // GUI texts, text meshes, fonts and the legacy GUI elements as scripts use them.
    public static class TextAndGUIElementTests
    {
        static string Bytes(Color c)
        {
            return Math.Round(c.r * 255) + " " + Math.Round(c.g * 255) + " " + Math.Round(c.b * 255) + " " +
                   Math.Round(c.a * 255);
        }

        // Colours cross as clamped, rounded bytes; the fields come back as set; no font means the
        // default font; the element's material is its own copy, made once.
        public static string GUITextFields()
        {
            GUIText text = Scene.CreateGameObject("Label").AddComponent<GUIText>();
            text.color = new Color(1.2f, 0.5f, -1, 1);
            text.text = "Score: 12";
            text.anchor = TextAnchor.LowerRight;
            text.alignment = TextAlignment.Center;
            text.lineSpacing = 1.5f;
            text.tabSize = 2;
            text.fontSize = 18;
            text.fontStyle = FontStyle.Italic;
            text.richText = false;
            text.pixelOffset = new Vector2(10, -5);
            string seen = Bytes(text.color) + "|" + text.text + "|" + text.anchor + " " + text.alignment + " " +
                          text.lineSpacing + " " + text.tabSize + " " + text.fontSize + " " + text.fontStyle + " " +
                          text.richText + " " + text.pixelOffset.x + " " + text.pixelOffset.y;
            Font font = text.font;
            seen += "|" + (font != null ? font.name : "null") + " " + (font == text.font);
            Material first = text.material;
            seen += "|" + (first != null) + " " + (first == text.material);
            Object.DestroyImmediate(text.gameObject);
            return seen;
        }

        public static string TextMeshFields()
        {
            TextMesh mesh = Scene.CreateGameObject("Sign").AddComponent<TextMesh>();
            mesh.text = "Hi";
            mesh.characterSize = 0.5f;
            mesh.offsetZ = 2;
            mesh.anchor = TextAnchor.MiddleCenter;
            mesh.alignment = TextAlignment.Right;
            mesh.color = new Color(0, 1, 0.5f, 1);
            string seen = mesh.text + " " + mesh.characterSize + " " + mesh.offsetZ + " " + mesh.anchor + " " +
                          mesh.alignment + " " + Bytes(mesh.color) + " " +
                          (mesh.font != null ? mesh.font.name : "null");
            Object.DestroyImmediate(mesh.gameObject);
            return seen;
        }

        // A script-made dynamic font renders glyphs only when asked for them.
        public static string DynamicFont()
        {
            Font font = Font.CreateDynamicFontFromOSFont("DejaVu Sans", 20);
            CharacterInfo info;
            string seen = font.dynamic + " " + font.fontSize + " " + font.fontNames[0] + " " +
                          (font.material != null ? font.material.name : "null") + " " +
                          font.GetCharacterInfo('W', out info, 20);
            font.RequestCharactersInTexture("W", 20);
            bool cached = font.GetCharacterInfo('W', out info, 20);
            seen += " " + cached + " " + info.index + " " + info.size + " " + (info.width > 5) + " " +
                    font.HasCharacter('W') + " " + (font.ascent > 10) + " " + (font.lineHeight >= font.ascent);
            bool listed = false;
            foreach (string name in Font.GetOSInstalledFontNames())
                listed |= name == "DejaVu Sans";
            seen += " " + listed;
            Object.DestroyImmediate(font.material);
            Object.DestroyImmediate(font);
            return seen;
        }

        // A font's material is there before any text is drawn, for a script's font and for the
        // default font alike, named after the font; a script's font takes it along when destroyed.
        public static string FontObjects()
        {
            string seen = "";
            Font made = Font.CreateDynamicFontFromOSFont("DejaVu Sans", 20);
            GUIText text = Scene.CreateGameObject("Label").AddComponent<GUIText>();
            foreach (Font font in new Font[] { made, text.font })
            {
                Material material = font.material;
                seen += (material != null ? material.name : "null") + " " + (material == font.material) + "|";
            }
            Material madeMaterial = made.material;
            Object.DestroyImmediate(made);
            seen += madeMaterial == null;
            Object.DestroyImmediate(text.gameObject);
            return seen;
        }

        // Glyphs that no longer fit rebuild the texture, and scripts hear of it with the font: once
        // a rebuild (the refill of the text meshes it causes tells no one again).
        public static string TextureRebuilt()
        {
            Font font = Font.CreateDynamicFontFromOSFont("DejaVu Sans", 20);
            int heard = 0;
            bool same = true;
            Action<Font> listener = rebuilt =>
            {
                ++heard;
                same &= rebuilt == font;
            };
            Font.textureRebuilt += listener;
            const string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            for (int size = 40; size <= 120; size += 20)
                font.RequestCharactersInTexture(text, size);
            Font.textureRebuilt -= listener;
            Object.DestroyImmediate(font.material);
            Object.DestroyImmediate(font);
            return (heard > 0) + " " + same;
        }

        public static string CharacterInfoRoundTrip()
        {
            Font font = new Font("Grid");
            CharacterInfo glyph = new CharacterInfo();
            glyph.index = 65;
            glyph.uv = new Rect(0.25f, 0.5f, 0.125f, 0.25f);
            glyph.vert = new Rect(1, -2, 8, -10);
            glyph.width = 9;
            glyph.size = 0;
            glyph.style = FontStyle.Bold;
            glyph.flipped = true;
            font.characterInfo = new CharacterInfo[] { glyph };
            CharacterInfo back = font.characterInfo[0];
            string seen = back.index + " " + back.uv.x + " " + back.uv.height + " " + back.vert.y + " " +
                          back.vert.height + " " + back.width + " " + back.style + " " + back.flipped + " " +
                          font.characterInfo.Length;
            Object.DestroyImmediate(font);
            return seen;
        }

        // A texture element's settings, its screen rectangle and hit test for the whole window.
        public static string GUITextureFields()
        {
            GameObject holder = Scene.CreateGameObject("Badge");
            holder.transform.position = new Vector3(0, 0, 0);
            holder.transform.localScale = new Vector3(0, 0, 1);
            GUITexture texture = holder.AddComponent<GUITexture>();
            texture.pixelInset = new Rect(10, 20, 30, 40);
            texture.color = new Color(0.25f, 0.5f, 0.75f, 1);
            texture.border = new RectOffset(1, 2, 3, 4);
            RectOffset border = texture.border;
            Rect rect = texture.GetScreenRect();
            string seen = texture.color.b + " " + border.left + border.right + border.top + border.bottom + " " +
                          rect.x + " " + rect.y + " " + rect.width + " " + rect.height + " " +
                          texture.HitTest(new Vector3(10, 30, 0)) + " " + texture.HitTest(new Vector3(40, 30, 0)) +
                          " " + (texture.texture == null);
            Object.DestroyImmediate(holder);
            return seen;
        }

        public static string NullBorder()
        {
            GUITexture texture = Scene.CreateGameObject("Badge").AddComponent<GUITexture>();
            try
            {
                texture.border = null;
                return "no exception";
            }
            finally
            {
                Object.DestroyImmediate(texture.gameObject);
            }
        }

        // The layer on a camera picks the element with the greater z under the point.
        public static string LayerHitTest()
        {
            GameObject eye = Scene.CreateGameObject("Eye");
            eye.AddComponent<Camera>();
            GUILayer layer = eye.AddComponent<GUILayer>();
            GUITexture back = Scene.CreateGameObject("Back").AddComponent<GUITexture>();
            GUITexture front = Scene.CreateGameObject("Front").AddComponent<GUITexture>();
            back.transform.position = new Vector3(0.5f, 0.5f, 1);
            front.transform.position = new Vector3(0.5f, 0.5f, 2);
            back.transform.localScale = front.transform.localScale = new Vector3(1, 1, 1);
            GUIElement hit = layer.HitTest(new Vector3(Screen.width / 2, Screen.height / 2, 0));
            string seen = hit == null ? "null" : hit.name;
            front.enabled = false;
            hit = layer.HitTest(new Vector3(Screen.width / 2, Screen.height / 2, 0));
            seen += " " + (hit == null ? "null" : hit.name);
            Object.DestroyImmediate(eye);
            Object.DestroyImmediate(back.gameObject);
            Object.DestroyImmediate(front.gameObject);
            return seen;
        }

        public static string DestroyedText()
        {
            GUIText text = Scene.CreateGameObject("Label").AddComponent<GUIText>();
            Object.DestroyImmediate(text.gameObject);
            text.text = "gone";
            return "no exception";
        }

        // White text in a new 16-pixel dynamic font that overflows a box of 500 x 100.
        static TextGenerationSettings OverflowingSettings()
        {
            TextGenerationSettings settings = new TextGenerationSettings();
            settings.font = Font.CreateDynamicFontFromOSFont("DejaVu Sans", 16);
            settings.color = Color.white;
            settings.lineSpacing = 1;
            settings.horizontalOverflow = HorizontalWrapMode.Overflow;
            settings.verticalOverflow = VerticalWrapMode.Overflow;
            settings.generationExtents = new Vector2(500, 100);
            return settings;
        }

        // Sizes past int's range or any drawable size: a rich-text size tag in a generator's text and
        // in a text mesh's, and a generator's font size and best-fit bounds. Each is laid out at a
        // size within the largest glyph an atlas holds; the line count shows each was laid out.
        public static string HostileTextSizes()
        {
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = OverflowingSettings();
            settings.richText = true;
            string seen = "";
            seen += generator.Populate("<size=2147483648>a</size>", settings) + " " + generator.lineCount;
            settings.fontSize = int.MaxValue;
            seen += " " + generator.Populate("a", settings) + " " + generator.lineCount;
            settings.fontSize = 16;
            settings.resizeTextForBestFit = true;
            settings.resizeTextMinSize = int.MinValue;
            settings.resizeTextMaxSize = int.MaxValue;
            settings.horizontalOverflow = HorizontalWrapMode.Wrap;
            settings.verticalOverflow = VerticalWrapMode.Truncate;
            seen += " " + generator.Populate("a", settings) + " " + (generator.fontSizeUsedForBestFit <= 4096);
            TextMesh mesh = Scene.CreateGameObject("Sign").AddComponent<TextMesh>();
            mesh.text = "<size=2147483648>a</size><size=-99999999999>b</size>";
            mesh.fontSize = int.MaxValue;
            seen += " " + mesh.text.Length;
            Object.DestroyImmediate(mesh.gameObject);
            Object.DestroyImmediate(settings.font);
            return seen;
        }

        // A populate with a font lays out quads, characters and a line; without one nothing is
        // valid, though the lists still receive the native arrays' current sizes.
        public static string Generator()
        {
            TextGenerator generator = new TextGenerator();
            TextGenerationSettings settings = OverflowingSettings();
            bool valid = generator.Populate("Hi", settings);
            List<UIVertex> vertices = new List<UIVertex>(64);
            generator.GetVertices(vertices);
            int filled = vertices.Count;
            string seen = valid + " " + generator.vertexCount + " " + filled + " " + vertices.Capacity + " " +
                          generator.characterCount + " " + generator.lineCount + " " +
                          generator.GetVerticesArray().Length + " " + generator.GetLinesArray().Length + " " +
                          (generator.rectExtents.width > 0);
            Object.DestroyImmediate(settings.font);
            settings.font = null;
            valid = generator.Populate("Hi", settings);
            List<UILineInfo> lines = new List<UILineInfo>();
            generator.GetLines(lines);
            seen += " | " + valid + " " + generator.vertexCount + " " + generator.GetCharactersArray().Length + " " +
                    lines.Count;
            try
            {
                generator.GetCharacters(null);
                seen += " | no exception";
            }
            catch (ArgumentException e)
            {
                seen += " | " + e.Message;
            }
            generator.Dispose();
            try
            {
                seen += " " + generator.lineCount;
            }
            catch (NullReferenceException e)
            {
                seen += " " + e.Message;
            }
            return seen;
        }
    }
}
