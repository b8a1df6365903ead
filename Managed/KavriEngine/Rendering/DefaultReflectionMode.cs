namespace KavriEngine.Rendering
{
    /// <summary>Where the default reflection comes from.</summary>
    public enum DefaultReflectionMode
    {
        /// <summary>From the skybox.</summary>
        Skybox = 0,
        /// <summary>From a cubemap of the game's own.</summary>
        Custom = 1
    }
}
