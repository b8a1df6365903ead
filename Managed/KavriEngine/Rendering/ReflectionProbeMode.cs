namespace KavriEngine.Rendering
{
    /// <summary>Where a reflection probe's texture comes from.</summary>
    public enum ReflectionProbeMode
    {
        /// <summary>The texture baked with the game.</summary>
        Baked = 0,
        /// <summary>Rendered while the game runs.</summary>
        Realtime = 1,
        /// <summary>A texture the game chose (<see cref="ReflectionProbe.customBakedTexture"/>).</summary>
        Custom = 2
    }
}
