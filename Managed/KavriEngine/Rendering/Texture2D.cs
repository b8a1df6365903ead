using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A texture whose pixels are in memory: read and written by pixel, then sent to the graphics
    /// device with <see cref="Apply()"/>. Pixel (0, 0) is the bottom-left one. Reading or writing
    /// pixels of a texture that is not readable raises <see cref="KavriException"/>.
    /// </summary>
    public class Texture2D : Texture
    {
        /// <summary>A new RGBA32 texture with a mip chain; its pixels start as grey (205 of 255).</summary>
        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, TextureFormat.RGBA32, true, false, IntPtr.Zero);
        }

        /// <summary>A new texture of the given format, with or without a mip chain.</summary>
        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap, false, IntPtr.Zero);
        }

        /// <summary>A new texture whose pixels hold linear values (not sRGB) when linear is true.</summary>
        public Texture2D(int width, int height, TextureFormat format, bool mipmap, bool linear)
        {
            Internal_Create(this, width, height, format, mipmap, linear, IntPtr.Zero);
        }

        Texture2D(int width, int height, TextureFormat format, bool mipmap, bool linear, IntPtr nativeTex)
        {
            Internal_Create(this, width, height, format, mipmap, linear, nativeTex);
        }

        /// <summary>A texture that samples a texture the graphics device already has.</summary>
        public static Texture2D CreateExternalTexture(int width, int height, TextureFormat format, bool mipmap,
                                                      bool linear, IntPtr nativeTex)
        {
            return new Texture2D(width, height, format, mipmap, linear, nativeTex);
        }

        /// <summary>Makes the texture sample another texture the graphics device already has.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UpdateExternalTexture(IntPtr nativeTex);

        /// <summary>The number of mip levels of the pixel data.</summary>
        public extern int mipmapCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The pixel format (ARGB32 for a texture without pixel data).</summary>
        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The engine's small white texture.</summary>
        public static extern Texture2D whiteTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The engine's small black texture.</summary>
        public static extern Texture2D blackTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The colour of pixel (x, y) of the top level (coordinates wrap by the wrap mode).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(int x, int y);

        /// <summary>The colour at texture coordinates (u, v), blended from the four nearest pixels.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixelBilinear(float u, float v);

        /// <summary>Sets pixel (x, y) of the top level (sent to the device by Apply).</summary>
        public void SetPixel(int x, int y, Color color)
        {
            INTERNAL_CALL_SetPixel(this, x, y, ref color);
        }

        /// <summary>Sets every pixel of the top level, row by row from the bottom.</summary>
        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        /// <summary>Sets every pixel of a mip level.</summary>
        public void SetPixels(Color[] colors, int miplevel)
        {
            int w = Math.Max(width >> miplevel, 1);
            int h = Math.Max(height >> miplevel, 1);
            SetPixels(0, 0, w, h, colors, miplevel);
        }

        /// <summary>Sets a block of pixels of the top level.</summary>
        public void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors)
        {
            SetPixels(x, y, blockWidth, blockHeight, colors, 0);
        }

        /// <summary>
        /// Sets a block of pixels of a mip level from an array
        /// of at least blockWidth × blockHeight colours.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(int x, int y, int blockWidth, int blockHeight, Color[] colors, int miplevel);

        /// <summary>
        /// Sets every pixel of the top level from 32-bit
        /// colours (an array of another size changes nothing).
        /// </summary>
        public void SetPixels32(Color32[] colors)
        {
            SetAllPixels32(colors, 0);
        }

        /// <summary>
        /// Sets every pixel of a mip level from 32-bit
        /// colours; a level the texture has not is logged.
        /// </summary>
        public void SetPixels32(Color32[] colors, int miplevel)
        {
            SetAllPixels32(colors, miplevel);
        }

        /// <summary>Sets a block of pixels of the top level from 32-bit colours.</summary>
        public void SetPixels32(int x, int y, int blockWidth, int blockHeight, Color32[] colors)
        {
            SetBlockOfPixels32(x, y, blockWidth, blockHeight, colors, 0);
        }

        /// <summary>
        /// Sets a block of pixels of a mip level from 32-bit
        /// colours; an array too small for the block is logged.
        /// </summary>
        public void SetPixels32(int x, int y, int blockWidth, int blockHeight, Color32[] colors, int miplevel)
        {
            SetBlockOfPixels32(x, y, blockWidth, blockHeight, colors, miplevel);
        }

        /// <summary>
        /// Replaces the texture with a PNG or JPEG image (a
        /// file it cannot decode gives a small error picture).
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool LoadImage(byte[] data);

        /// <summary>
        /// Replaces the pixel bytes with the array's (in the
        /// texture's format and size); Apply uploads them.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void LoadRawTextureData(byte[] data);

        /// <summary>Every pixel of the top level.</summary>
        public Color[] GetPixels()
        {
            return GetPixels(0);
        }

        /// <summary>Every pixel of a mip level.</summary>
        public Color[] GetPixels(int miplevel)
        {
            int w = Math.Max(width >> miplevel, 1);
            int h = Math.Max(height >> miplevel, 1);
            return GetPixels(0, 0, w, h, miplevel);
        }

        /// <summary>A block of pixels of a mip level; null when the block's size overflows.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int x, int y, int blockWidth, int blockHeight, int miplevel);

        /// <summary>A block of pixels of the top level.</summary>
        public Color[] GetPixels(int x, int y, int blockWidth, int blockHeight)
        {
            return GetPixels(x, y, blockWidth, blockHeight, 0);
        }

        /// <summary>
        /// Every pixel of a level as 32-bit colours, row by row from
        /// the bottom; null (logged) for a level the texture has not.
        /// </summary>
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

        /// <summary>Gives the texture a new size and format; its pixels become undefined.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Resize(int width, int height, TextureFormat format, bool hasMipMap);

        /// <summary>Gives the texture a new size in its format.</summary>
        public bool Resize(int width, int height)
        {
            return Internal_ResizeWH(width, height);
        }

        /// <summary>Compresses the pixels to DXT1 (no alpha) or DXT5 and uploads them.</summary>
        public void Compress(bool highQuality)
        {
            INTERNAL_CALL_Compress(this, highQuality);
        }

        /// <summary>
        /// Packs the textures into this one (at most maximumAtlasSize wide and high) and returns
        /// where each landed in texture coordinates; null when they do not fit.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Rect[] PackTextures(Texture2D[] textures, int padding, int maximumAtlasSize,
                                          bool makeNoLongerReadable);

        /// <summary>The same with the atlas left readable.</summary>
        public Rect[] PackTextures(Texture2D[] textures, int padding, int maximumAtlasSize)
        {
            return PackTextures(textures, padding, maximumAtlasSize, false);
        }

        /// <summary>The same with atlases up to 2048 pixels.</summary>
        public Rect[] PackTextures(Texture2D[] textures, int padding)
        {
            return PackTextures(textures, padding, 2048);
        }

        /// <summary>Copies a rectangle of the current render target into the texture at (destX, destY).</summary>
        public void ReadPixels(Rect source, int destX, int destY, bool recalculateMipMaps)
        {
            INTERNAL_CALL_ReadPixels(this, ref source, destX, destY, recalculateMipMaps);
        }

        /// <summary>The same, rebuilding the mip levels.</summary>
        public void ReadPixels(Rect source, int destX, int destY)
        {
            ReadPixels(source, destX, destY, true);
        }

        /// <summary>The top level as a PNG file, or null when it cannot be encoded.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern byte[] EncodeToPNG();

        /// <summary>The top level as a JPEG file of that quality (clamped to 0 to 100), or null.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern byte[] EncodeToJPG(int quality);

        /// <summary>The top level as a JPEG file of quality 75.</summary>
        public byte[] EncodeToJPG()
        {
            return EncodeToJPG(75);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Texture2D self, int width, int height, TextureFormat format, bool mipmap,
                                           bool linear, IntPtr nativeTex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetPixel(Texture2D self, int x, int y, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetAllPixels32(Color32[] colors, int miplevel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBlockOfPixels32(int x, int y, int blockWidth, int blockHeight, Color32[] colors, int miplevel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_ResizeWH(int width, int height);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Compress(Texture2D self, bool highQuality);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ReadPixels(Texture2D self, ref Rect source, int destX, int destY,
                                                    bool recalculateMipMaps);
    }
}
