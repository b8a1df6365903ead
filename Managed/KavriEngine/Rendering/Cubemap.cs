using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A cube map: six square images, one per face, made or read by scripts while readable.</summary>
    public sealed class Cubemap : Texture
    {
        /// <summary>A cube map with faces of <paramref name="size"/> pixels.</summary>
        public Cubemap(int size, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, size, format, mipmap);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Cubemap self, int size, TextureFormat format, bool mipmap);

        /// <summary>The format of the faces' pixels.</summary>
        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Sets a pixel of a face (call <see cref="Apply(bool, bool)"/> to upload).</summary>
        public void SetPixel(CubemapFace face, int x, int y, Color color)
        {
            INTERNAL_CALL_SetPixel(this, face, x, y, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetPixel(Cubemap self, CubemapFace face, int x, int y, ref Color color);

        /// <summary>A pixel of a face.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetPixel(CubemapFace face, int x, int y);

        /// <summary>The pixels of a face's mip level, row by row from the bottom.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(CubemapFace face, int miplevel);

        /// <summary>The pixels of the face's first level.</summary>
        public Color[] GetPixels(CubemapFace face)
        {
            return GetPixels(face, 0);
        }

        /// <summary>Sets the pixels of a face's mip level.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(Color[] colors, CubemapFace face, int miplevel);

        /// <summary>Sets the pixels of the face's first level.</summary>
        public void SetPixels(Color[] colors, CubemapFace face)
        {
            SetPixels(colors, face, 0);
        }

        /// <summary>
        /// Uploads the pixels set, rebuilding the mip levels
        /// when asked, and may make the cube map unreadable.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps, bool makeNoLongerReadable);

        /// <summary>Uploads the pixels set and rebuilds the mip levels.</summary>
        public void Apply()
        {
            Apply(true, false);
        }

        /// <summary>Blends the faces' edges over the given width so the seams do not show.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SmoothEdges(int smoothRegionWidthInPixels);

        /// <summary>Blends the faces' edges over one pixel.</summary>
        public void SmoothEdges()
        {
            SmoothEdges(1);
        }
    }
}
