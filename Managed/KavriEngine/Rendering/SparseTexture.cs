using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A texture whose tiles are uploaded and dropped one by one.</summary>
    public sealed class SparseTexture : Texture
    {
        /// <summary>A sparse texture of the given size, format and number of mip levels.</summary>
        public SparseTexture(int width, int height, TextureFormat format, int mipCount)
        {
            Internal_Create(this, width, height, format, mipCount, false);
        }

        /// <summary>
        /// A sparse texture whose pixels are linear (not
        /// sRGB) when <paramref name="linear"/> is set.
        /// </summary>
        public SparseTexture(int width, int height, TextureFormat format, int mipCount, bool linear)
        {
            Internal_Create(this, width, height, format, mipCount, linear);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Create(SparseTexture self, int width, int height, TextureFormat format,
                                           int mipCount, bool linear);

        /// <summary>The width of a tile in pixels.</summary>
        public extern int tileWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The height of a tile in pixels.</summary>
        public extern int tileHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the texture exists on the device.</summary>
        public extern bool isCreated { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Uploads a tile's pixels.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UpdateTile(int tileX, int tileY, int miplevel, Color32[] data);

        /// <summary>Uploads a tile's bytes in the texture's format.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UpdateTileRaw(int tileX, int tileY, int miplevel, byte[] data);

        /// <summary>Drops a tile's memory.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UnloadTile(int tileX, int tileY, int miplevel);
    }
}
