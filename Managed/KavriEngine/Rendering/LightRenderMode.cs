namespace KavriEngine
{
    /// <summary>Whether a light lights per pixel or per vertex.</summary>
    public enum LightRenderMode
    {
        /// <summary>Decided by the light's importance.</summary>
        Auto = 0,
        /// <summary>Always per pixel.</summary>
        ForcePixel = 1,
        /// <summary>Always per vertex.</summary>
        ForceVertex = 2
    }
}
