namespace KavriEngine
{
    /// <summary>How far the graphics device supports textures whose sizes are not powers of two.</summary>
    public enum NPOTSupport
    {
        /// <summary>Not at all.</summary>
        None = 0,

        /// <summary>Without mipmaps and with clamped addressing only.</summary>
        Restricted = 1,

        /// <summary>Fully.</summary>
        Full = 2
    }
}
