using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A texture whose pixels are in memory: read and written by pixel, then sent to the graphics
    /// device with <see cref="Apply()"/>. Pixel (0, 0) is the bottom-left one.
    /// </summary>
    public class Texture2D : Texture
    {
        /// <summary>A new RGBA32 texture with a mip chain; its pixels start as grey (205 of 255).</summary>
        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, TextureFormat.RGBA32, true);
        }

        /// <summary>A new texture of the given format, with or without a mip chain.</summary>
        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap);
        }

        /// <summary>The number of mip levels the device holds.</summary>
        public extern int mipmapCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The pixel format.</summary>
        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The colour of pixel (x, y) of the top level.</summary>
        public Color GetPixel(int x, int y)
        {
            Color colour;
            INTERNAL_CALL_GetPixel(this, x, y, out colour);
            return colour;
        }

        /// <summary>The colour at texture coordinates (u, v), blended from the four nearest pixels.</summary>
        public Color GetPixelBilinear(float u, float v)
        {
            Color colour;
            INTERNAL_CALL_GetPixelBilinear(this, u, v, out colour);
            return colour;
        }

        /// <summary>Sets pixel (x, y) of the top level (sent to the device by Apply).</summary>
        public void SetPixel(int x, int y, Color color)
        {
            INTERNAL_CALL_SetPixel(this, x, y, ref color);
        }

        /// <summary>Every pixel of a level as 32-bit colours, row by row from the bottom.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color32[] GetPixels32(int miplevel);

        /// <summary>Every pixel of the top level as 32-bit colours.</summary>
        public Color32[] GetPixels32()
        {
            return GetPixels32(0);
        }

        /// <summary>Sends the pixels to the device; updateMipmaps rebuilds the lower levels first.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

        /// <summary>The same as Apply(updateMipmaps, false).</summary>
        public void Apply(bool updateMipmaps)
        {
            Apply(updateMipmaps, false);
        }

        /// <summary>The same as Apply(true, false).</summary>
        public void Apply()
        {
            Apply(true, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Texture2D self, int width, int height, TextureFormat format, bool mipmap);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetPixel(Texture2D self, int x, int y, out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetPixelBilinear(Texture2D self, float u, float v, out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetPixel(Texture2D self, int x, int y, ref Color color);
    }
}
