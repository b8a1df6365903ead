using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A volume texture (sizes are powers of two up to 1024).</summary>
    public sealed class Texture3D : Texture
    {
        /// <summary>A volume texture of the given size and format.</summary>
        public Texture3D(int width, int height, int depth, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, depth, format, mipmap);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(Texture3D self, int width, int height, int depth, TextureFormat format,
                                           bool mipmap);

        /// <summary>The depth in pixels.</summary>
        public extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The format of the pixels.</summary>
        public extern TextureFormat format { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The pixels of a mip level, slice by slice.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color[] GetPixels(int miplevel);

        /// <summary>The pixels of the first level.</summary>
        public Color[] GetPixels()
        {
            return GetPixels(0);
        }

        /// <summary>Sets the pixels of a mip level.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetPixels(Color[] colors, int miplevel);

        /// <summary>Sets the pixels of the first level.</summary>
        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        /// <summary>Uploads the pixels set, rebuilding the mip levels when asked.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Apply(bool updateMipmaps);

        /// <summary>Uploads the pixels set and rebuilds the mip levels.</summary>
        public void Apply()
        {
            Apply(true);
        }
    }
}
