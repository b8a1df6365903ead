namespace KavriEngine
{
    /// <summary>How fog thickens with distance.</summary>
    public enum FogMode
    {
        /// <summary>From the start distance to the end distance.</summary>
        Linear = 1,
        /// <summary>Exponentially with distance.</summary>
        Exponential = 2,
        /// <summary>Exponentially with the square of the distance.</summary>
        ExponentialSquared = 3
    }
}
