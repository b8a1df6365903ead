namespace KavriEngine.Rendering
{
    /// <summary>The shape a reflection probe captures.</summary>
    public enum ReflectionProbeType
    {
        /// <summary>A cube map around the probe.</summary>
        Cube = 0,
        /// <summary>A flat texture facing the probe's forward direction.</summary>
        Card = 1
    }
}
