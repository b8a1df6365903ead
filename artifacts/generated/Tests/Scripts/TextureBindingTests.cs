using System;
using KavriEngine;

namespace KavriBindingTests
{
    // 2D textures made by scripts: their sizes and settings, and their pixels read and written.
    public static class TextureBindingTests
    {
        static string Bytes(Color32 c)
        {
            return c.r + "," + c.g + "," + c.b + "," + c.a;
        }

        public static string ANewTextureHasItsSizeFormatAndGreyPixels()
        {
            Texture2D texture = new Texture2D(4, 2);
            return texture.width + "x" + texture.height + " " + texture.format + " " + texture.mipmapCount + " " +
                   texture.GetPixel(3, 1).g.ToString("0.000") + " " + Bytes(texture.GetPixels32()[7]);
        }

        public static string PixelsWrittenReadBackByPixelAndAsBytes()
        {
            Texture2D texture = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            texture.SetPixel(1, 0, new Color(1, 0, 0.2f, 1));
            texture.SetPixel(3, 2, new Color(0, 1, 0, 0)); // the default wrap mode repeats: (1, 0) again
            texture.Apply();
            Color32[] pixels = texture.GetPixels32();
            return pixels.Length + " " + Bytes(pixels[1]) + " " + texture.GetPixel(1, 0).g + " " +
                   texture.GetPixel(-1, 2).g + " " + (texture.GetPixels32(1) == null ? "null" : "level");
        }

        public static string SettingsReadBackAsSet()
        {
            Texture2D texture = new Texture2D(2, 2);
            texture.filterMode = FilterMode.Point;
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.anisoLevel = 4;
            texture.mipMapBias = -0.5f;
            return texture.filterMode + " " + texture.wrapMode + " " + texture.anisoLevel + " " + texture.mipMapBias;
        }

        public static string ASizeTheTextureCannotTakeIsRefused()
        {
            Texture2D texture = new Texture2D(20000, 4);
            return texture.width.ToString();
        }

        static Texture2D Unreadable()
        {
            Texture2D texture = new Texture2D(2, 2);
            texture.name = "Brick";
            texture.Apply(false, true);
            return texture;
        }

        public static string GetPixelOfUnreadable() { return Unreadable().GetPixel(0, 0).ToString(); }
        public static string SetPixelsOfUnreadable() { Unreadable().SetPixels32(new Color32[4]); return "set"; }
        public static string EncodeUnreadable() { return Unreadable().EncodeToPNG().Length.ToString(); }

        // Resizing needs no readable texture of the binding: the engine refuses it with its own error.
        public static string ResizeUnreadable()
        {
            return Unreadable().Resize(4, 4, TextureFormat.RGBA32, false).ToString();
        }

        // 32-bit writes: the whole level only from an array of its exact size, blocks only from
        // an array that holds them; bad levels and areas are logged.
        public static string Pixels32Writes()
        {
            Texture2D texture = new Texture2D(2, 2, TextureFormat.RGBA32, false);
            Color32 red = new Color32(255, 0, 0, 255);
            texture.SetPixels32(new Color32[] { red, red, red });
            string seen = Bytes(texture.GetPixels32()[0]);
            texture.SetPixels32(new Color32[] { red, red, red, red }, 1);
            texture.SetPixels32(new Color32[] { red, red, red, red });
            seen += " " + Bytes(texture.GetPixels32()[3]);
            Color32 blue = new Color32(0, 0, 255, 255);
            texture.SetPixels32(1, 1, 1, 1, new Color32[] { blue });
            texture.SetPixels32(0, 0, 0, 0, new Color32[0]);
            texture.SetPixels32(0, 0, 65536, 65536, new Color32[16]);
            texture.SetPixels32(0, 0, 2, 2, new Color32[3]);
            Color32[] pixels = texture.GetPixels32();
            seen += " " + Bytes(pixels[3]) + " " + Bytes(pixels[0]);
            return seen;
        }

        // Float reads and writes by block; empty and overflowing blocks.
        public static string BlocksOfColours()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGBA32, true);
            texture.SetPixels(1, 1, 2, 1, new Color[] { Color.red, Color.green });
            Color[] block = texture.GetPixels(1, 1, 2, 1);
            Color[] level = texture.GetPixels(1);
            return block.Length + " " + block[0].r + " " + block[1].g + " " + level.Length + " " +
                   texture.GetPixels(0, 0, 0, 3).Length + " " +
                   (texture.GetPixels(0, 0, 65536, 65536) == null ? "null" : "array");
        }

        // Levels smaller than a compressed format's block still read as a whole block.
        public static string CompressedLevelsReadAsWholeBlocks()
        {
            Texture2D texture = new Texture2D(16, 16, TextureFormat.DXT1, true);
            return texture.format + " " + texture.mipmapCount + " " + texture.GetPixels32(3).Length + " " +
                   texture.GetPixels32(0).Length;
        }

        // Raw bytes: more than needed copies what the texture holds; fewer raise.
        public static string RawData()
        {
            Texture2D texture = new Texture2D(1, 1, TextureFormat.RGBA32, false);
            texture.LoadRawTextureData(new byte[] { 10, 20, 30, 40, 99 });
            return Bytes(texture.GetPixels32()[0]);
        }

        public static string RawDataTooShort()
        {
            new Texture2D(2, 1, TextureFormat.RGBA32, false).LoadRawTextureData(new byte[7]);
            return "loaded";
        }

        // PNG out and in again; JPEG qualities are clamped.
        public static string Encodings()
        {
            Texture2D texture = new Texture2D(4, 2, TextureFormat.RGBA32, false);
            texture.SetPixel(1, 1, new Color(0, 0, 1, 1));
            byte[] png = texture.EncodeToPNG();
            Texture2D loaded = new Texture2D(1, 1);
            bool ok = loaded.LoadImage(png);
            string seen = png[1] + "" + (char)png[2] + (char)png[3] + " " + ok + " " + loaded.width + "x" +
                          loaded.height + " " + loaded.GetPixel(1, 1).b;
            seen += " " + (texture.EncodeToJPG(-5).Length == texture.EncodeToJPG(0).Length) + " " +
                    (texture.EncodeToJPG(150).Length == texture.EncodeToJPG(100).Length) + " " +
                    (texture.EncodeToJPG(0).Length != texture.EncodeToJPG(100).Length);
            return seen;
        }

        // A null entry gets an empty rectangle, an unreadable one is left out with an error.
        public static string Packing()
        {
            Texture2D atlas = new Texture2D(1, 1);
            Texture2D a = new Texture2D(4, 4);
            Rect[] rects = atlas.PackTextures(new Texture2D[] { a, null, Unreadable() }, 0, 64);
            return rects.Length + " " + (rects[0].width > 0) + " " + rects[1].width + " " + rects[2].width;
        }

        // Global settings and the texel size (the built-in textures need the graphics start-up).
        public static string GlobalsAndBuiltins()
        {
            int limit = Texture.masterTextureLimit;
            AnisotropicFiltering aniso = Texture.anisotropicFiltering;
            Texture.masterTextureLimit = 1;
            Texture.anisotropicFiltering = AnisotropicFiltering.ForceEnable;
            string seen = Texture.masterTextureLimit + " " + Texture.anisotropicFiltering;
            Texture.masterTextureLimit = limit;
            Texture.anisotropicFiltering = aniso;
            Texture2D texture = new Texture2D(4, 2);
            seen += " " + texture.texelSize.x + " " + texture.texelSize.y;
            return seen;
        }
    }
}
