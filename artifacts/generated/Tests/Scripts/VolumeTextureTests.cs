using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Cube maps, volume textures and sparse textures as scripts make and fill them.
    public static class VolumeTextureTests
    {
        static string Text(Color c)
        {
            return "(" + Scene.Text(c.r) + " " + Scene.Text(c.g) + " " + Scene.Text(c.b) + " " + Scene.Text(c.a) + ")";
        }

        // Each face is an image of its own; levels smaller than a pixel read as one pixel.
        public static string CubemapFaces()
        {
            Cubemap cubemap = new Cubemap(16, TextureFormat.RGBA32, true);
            cubemap.SetPixel(CubemapFace.PositiveY, 1, 2, Color.red);
            Color[] face = new Color[16 * 16];
            for (int i = 0; i < face.Length; ++i)
                face[i] = new Color(0, 0, 1, 1);
            cubemap.SetPixels(face, CubemapFace.NegativeZ);
            cubemap.Apply();
            string seen = cubemap.format + " " + Text(cubemap.GetPixel(CubemapFace.PositiveY, 1, 2)) + " " +
                          Text(cubemap.GetPixel(CubemapFace.PositiveX, 1, 2)) + " " +
                          cubemap.GetPixels(CubemapFace.NegativeZ).Length + " " +
                          Text(cubemap.GetPixels(CubemapFace.NegativeZ)[37]) + " " +
                          cubemap.GetPixels(CubemapFace.NegativeZ, 2).Length + " " +
                          cubemap.GetPixels(CubemapFace.NegativeZ, 9).Length;
            cubemap.SmoothEdges();
            Object.DestroyImmediate(cubemap);
            return seen;
        }

        // Once unreadable, the pixel calls raise.
        public static string CubemapNoLongerReadable()
        {
            Cubemap cubemap = new Cubemap(4, TextureFormat.RGBA32, false);
            cubemap.name = "Sky";
            cubemap.Apply(false, true);
            try
            {
                return Text(cubemap.GetPixel(CubemapFace.PositiveX, 0, 0));
            }
            finally
            {
                Object.DestroyImmediate(cubemap);
            }
        }

        public static string CubemapOfNoSize()
        {
            new Cubemap(0, TextureFormat.RGBA32, false);
            return "no exception";
        }

        public static string VolumePixels()
        {
            Texture3D volume = new Texture3D(4, 2, 2, TextureFormat.RGBA32, false);
            Color[] pixels = new Color[16];
            for (int i = 0; i < pixels.Length; ++i)
                pixels[i] = new Color(i / 16.0f, 0, 0, 1);
            volume.SetPixels(pixels);
            volume.Apply(false);
            Color[] read = volume.GetPixels();
            string seen = volume.width + " " + volume.height + " " + volume.depth + " " + volume.format + " " +
                          read.Length + " " + Text(read[8]);
            Object.DestroyImmediate(volume);
            return seen;
        }

        public static string VolumeOfAnOddSize()
        {
            new Texture3D(100, 4, 4, TextureFormat.RGBA32, false);
            return "no exception";
        }

        public static string SparseWithoutSupport()
        {
            new SparseTexture(256, 256, TextureFormat.RGBA32, 1);
            return "no exception";
        }

        public static string DepthOfADestroyedVolume()
        {
            Texture3D volume = new Texture3D(2, 2, 2, TextureFormat.RGBA32, false);
            Object.DestroyImmediate(volume);
            return volume.depth.ToString();
        }
    }
}
