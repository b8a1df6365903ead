namespace KavriEngine
{
    /// <summary>The pixel formats of textures (the numbers are those stored in the game's files).</summary>
    public enum TextureFormat
    {
        /// <summary>Alpha only, 8 bits.</summary>
        Alpha8 = 1,
        /// <summary>16 bits: alpha, red, green, blue, 4 bits each.</summary>
        ARGB4444 = 2,
        /// <summary>Red, green, blue, 8 bits each.</summary>
        RGB24 = 3,
        /// <summary>Red, green, blue, alpha, 8 bits each.</summary>
        RGBA32 = 4,
        /// <summary>Alpha, red, green, blue, 8 bits each.</summary>
        ARGB32 = 5,
        /// <summary>16 bits: red 5, green 6, blue 5.</summary>
        RGB565 = 7,
        /// <summary>Compressed colour (4 bits a texel).</summary>
        DXT1 = 10,
        /// <summary>Compressed colour with alpha (8 bits a texel).</summary>
        DXT5 = 12,
        /// <summary>16 bits: red, green, blue, alpha, 4 bits each.</summary>
        RGBA4444 = 13,
        /// <summary>Blue, green, red, alpha, 8 bits each.</summary>
        BGRA32 = 14,
        /// <summary>Red, green, blue, alpha as half floats.</summary>
        RGBAHalf = 17,
        /// <summary>Red, green, blue, alpha as floats.</summary>
        RGBAFloat = 20
    }
}
