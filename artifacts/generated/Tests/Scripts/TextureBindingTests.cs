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

        public static string ASizeTheTextureCannotTakeLeavesItWithoutPixels()
        {
            Texture2D texture = new Texture2D(20000, 4);
            return texture.width + " " + texture.GetPixel(0, 0).r + " " + (texture.GetPixels32() == null ? "null" : "pixels");
        }
    }
}
