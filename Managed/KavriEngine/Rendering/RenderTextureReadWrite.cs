namespace KavriEngine
{
    /// <summary>How a render texture's colour values are read and written.</summary>
    public enum RenderTextureReadWrite
    {
        /// <summary>sRGB when the game renders in linear space.</summary>
        Default = 0,
        /// <summary>No conversion.</summary>
        Linear = 1,
        /// <summary>Converted to and from sRGB.</summary>
        sRGB = 2
    }
}
