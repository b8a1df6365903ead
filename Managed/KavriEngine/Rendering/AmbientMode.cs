namespace KavriEngine.Rendering
{
    /// <summary>Where ambient light comes from.</summary>
    public enum AmbientMode
    {
        /// <summary>From the skybox.</summary>
        Skybox = 0,
        /// <summary>From three colours: sky, equator and ground.</summary>
        Trilight = 1,
        /// <summary>One flat colour.</summary>
        Flat = 3,
        /// <summary>From the ambient probe as set.</summary>
        Custom = 4
    }
}
