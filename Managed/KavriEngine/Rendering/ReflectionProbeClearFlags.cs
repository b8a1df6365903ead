namespace KavriEngine.Rendering
{
    /// <summary>What a reflection probe's render starts from.</summary>
    public enum ReflectionProbeClearFlags
    {
        /// <summary>The skybox.</summary>
        Skybox = 1,
        /// <summary>The background colour.</summary>
        SolidColor = 2
    }
}
