namespace KavriEngine
{
    /// <summary>How a configurable joint lets its body move along or about one axis.</summary>
    public enum ConfigurableJointMotion
    {
        /// <summary>Not at all.</summary>
        Locked = 0,
        /// <summary>Within the axis's limit.</summary>
        Limited = 1,
        /// <summary>Freely.</summary>
        Free = 2,
    }
}
