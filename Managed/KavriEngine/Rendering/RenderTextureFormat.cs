namespace KavriEngine
{
    /// <summary>The pixel formats of render textures.</summary>
    public enum RenderTextureFormat
    {
        /// <summary>Red, green, blue, alpha, 8 bits each.</summary>
        ARGB32 = 0,
        /// <summary>A depth texture.</summary>
        Depth = 1,
        /// <summary>Four half floats.</summary>
        ARGBHalf = 2,
        /// <summary>A shadow map.</summary>
        Shadowmap = 3,
        /// <summary>16 bits: red 5, green 6, blue 5.</summary>
        RGB565 = 4,
        /// <summary>16 bits: 4 each.</summary>
        ARGB4444 = 5,
        /// <summary>16 bits: alpha 1, then 5 each.</summary>
        ARGB1555 = 6,
        /// <summary>The device's default colour format.</summary>
        Default = 7,
        /// <summary>10 bits each for red, green, blue, 2 for alpha.</summary>
        ARGB2101010 = 8,
        /// <summary>The device's default high-dynamic-range format.</summary>
        DefaultHDR = 9,
        /// <summary>Four 16-bit unsigned normalised channels.</summary>
        ARGB64 = 10,
        /// <summary>Four floats.</summary>
        ARGBFloat = 11,
        /// <summary>Two floats.</summary>
        RGFloat = 12,
        /// <summary>Two half floats.</summary>
        RGHalf = 13,
        /// <summary>One float.</summary>
        RFloat = 14,
        /// <summary>One half float.</summary>
        RHalf = 15,
        /// <summary>One 8-bit channel.</summary>
        R8 = 16,
        /// <summary>Four 32-bit integers.</summary>
        ARGBInt = 17,
        /// <summary>Two 32-bit integers.</summary>
        RGInt = 18,
        /// <summary>One 32-bit integer.</summary>
        RInt = 19,
        /// <summary>Blue, green, red, alpha, 8 bits each.</summary>
        BGRA32 = 20
    }
}
