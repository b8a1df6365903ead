namespace KavriEngine
{
    /// <summary>How a texture is filtered when it is sampled.</summary>
    public enum FilterMode
    {
        /// <summary>The nearest texel.</summary>
        Point = 0,
        /// <summary>A blend of the four nearest texels.</summary>
        Bilinear = 1,
        /// <summary>Bilinear, blended between mip levels too.</summary>
        Trilinear = 2
    }
}
