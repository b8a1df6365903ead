using System;
using KavriEngine;
using KavriEngine.Sprites;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Sprites made from textures by scripts, and the sprite renderer.
    public static class SpriteTests
    {
        static string Text(Vector2 v)
        {
            return "(" + Scene.Text(v.x) + " " + Scene.Text(v.y) + ")";
        }

        static string Text(Vector4 v)
        {
            return "(" + Scene.Text(v.x) + " " + Scene.Text(v.y) + " " + Scene.Text(v.z) + " " + Scene.Text(v.w) + ")";
        }

        static string Text(Color c)
        {
            return "(" + Scene.Text(c.r) + " " + Scene.Text(c.g) + " " + Scene.Text(c.b) + " " + Scene.Text(c.a) + ")";
        }

        static string Text(Rect r)
        {
            return "(" + r.x + " " + r.y + " " + r.width + " " + r.height + ")";
        }

        static Texture2D Opaque(int size)
        {
            Texture2D texture = new Texture2D(size, size);
            Color32[] pixels = new Color32[size * size];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color32(255, 255, 255, 255);
            texture.SetPixels32(pixels);
            texture.Apply();
            return texture;
        }

        // The pivot in pixels is the offset plus half the rectangle.
        public static string Placement()
        {
            Texture2D texture = Opaque(64);
            Sprite centred = Sprite.Create(texture, new Rect(0, 0, 64, 64), new Vector2(0.5f, 0.5f), 32, 0,
                                           SpriteMeshType.FullRect, new Vector4(2, 3, 4, 5));
            Sprite corner =
                Sprite.Create(texture, new Rect(16, 0, 32, 32), Vector2.zero, 100, 0, SpriteMeshType.FullRect);
            string seen = Text(centred.pivot) + " " + Text(corner.pivot) + " " + Text(centred.rect) + " " +
                          centred.pixelsPerUnit + " " + (centred.texture == texture) + " " +
                          Scene.Text(centred.bounds.extents) + " " + Text(centred.border) + " " + centred.packed + " " +
                          Text(centred.textureRect) + " " + Text(centred.textureRectOffset);
            seen += "|" + Text(DataUtility.GetOuterUV(corner)) + " " + Text(DataUtility.GetPadding(corner)) + " " +
                    Text(DataUtility.GetMinSize(centred)) + " " + Text(DataUtility.GetInnerUV(centred));
            Object.DestroyImmediate(centred);
            Object.DestroyImmediate(corner);
            Object.DestroyImmediate(texture);
            return seen;
        }

        // A quad: four vertices in world units around the pivot, two triangles, the texture's corners.
        public static string Mesh()
        {
            Texture2D texture = Opaque(16);
            Sprite sprite =
                Sprite.Create(texture, new Rect(0, 0, 16, 16), new Vector2(0.5f, 0.5f), 8, 0, SpriteMeshType.FullRect);
            string seen = sprite.vertices.Length + " " + sprite.triangles.Length + " " + sprite.uv.Length;
            float minX = 0, maxU = 0;
            foreach (Vector2 v in sprite.vertices)
                minX = Math.Min(minX, v.x);
            foreach (Vector2 uv in sprite.uv)
                maxU = Math.Max(maxU, uv.x);
            seen += " " + Scene.Text(minX) + " " + Scene.Text(maxU);
            Object.DestroyImmediate(sprite);
            Object.DestroyImmediate(texture);
            return seen;
        }

        // A tight sprite smaller than 32 x 32 gets a quad but takes a mesh from scripts; bad meshes are logged.
        public static string OverrideGeometry()
        {
            Texture2D texture = Opaque(16);
            Sprite tight =
                Sprite.Create(texture, new Rect(0, 0, 16, 16), new Vector2(0.5f, 0.5f), 100, 0, SpriteMeshType.Tight);
            Sprite full = Sprite.Create(texture, new Rect(0, 0, 16, 16), new Vector2(0.5f, 0.5f), 100, 0,
                                        SpriteMeshType.FullRect);
            full.name = "Full";
            string seen = tight.vertices.Length + " ";
            Vector2[] triangle = { new Vector2(0, 0), new Vector2(16, 0), new Vector2(0, 16) };
            tight.OverrideGeometry(triangle, new ushort[] { 0, 1, 2 });
            seen += tight.vertices.Length + " " + tight.triangles.Length;
            tight.OverrideGeometry(new Vector2[] { Vector2.zero, Vector2.zero, Vector2.zero, Vector2.zero },
                                   new ushort[] { 0, 1, 2, 3, 0 });
            full.OverrideGeometry(triangle, new ushort[] { 0, 1, 2 });
            seen += " " + tight.triangles.Length + " " + full.vertices.Length;
            Object.DestroyImmediate(tight);
            Object.DestroyImmediate(full);
            Object.DestroyImmediate(texture);
            return seen;
        }

        public static string NullTexture()
        {
            return (Sprite.Create(null, new Rect(0, 0, 4, 4), Vector2.zero) == null).ToString();
        }

        public static string PackingModeOfAnUnpackedSprite()
        {
            Texture2D texture = Opaque(8);
            Sprite sprite = Sprite.Create(texture, new Rect(0, 0, 8, 8), Vector2.zero);
            try
            {
                return sprite.packingMode.ToString();
            }
            finally
            {
                Object.DestroyImmediate(sprite);
                Object.DestroyImmediate(texture);
            }
        }

        public static string RectOfADestroyedSprite()
        {
            Texture2D texture = Opaque(8);
            Sprite sprite = Sprite.Create(texture, new Rect(0, 0, 8, 8), Vector2.zero);
            Object.DestroyImmediate(sprite);
            Object.DestroyImmediate(texture);
            return sprite.rect.ToString();
        }

        public static string Renderers()
        {
            Texture2D texture = Opaque(8);
            Sprite sprite = Sprite.Create(texture, new Rect(0, 0, 8, 8), Vector2.zero, 8);
            SpriteRenderer renderer = Scene.CreateGameObject("Sprite").AddComponent<SpriteRenderer>();
            string seen = (renderer.sprite == null) + " " + Text(renderer.color);
            renderer.sprite = sprite;
            renderer.color = new Color(1, 0, 0, 0.5f);
            seen += " " + (renderer.sprite == sprite) + " " + Text(renderer.color) + " " +
                    Scene.Text(renderer.bounds.extents);
            renderer.sprite = null;
            seen += " " + (renderer.sprite == null);
            Object.DestroyImmediate(renderer.gameObject);
            Object.DestroyImmediate(sprite);
            Object.DestroyImmediate(texture);
            return seen;
        }

        public static string ColourOfADestroyedRenderer()
        {
            SpriteRenderer renderer = Scene.CreateGameObject("Sprite").AddComponent<SpriteRenderer>();
            Object.DestroyImmediate(renderer.gameObject);
            return Text(renderer.color);
        }
    }
}
