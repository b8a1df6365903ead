namespace KavriEngine
{
    /// <summary>The kinds of light.</summary>
    public enum LightType
    {
        /// <summary>A cone from a point.</summary>
        Spot = 0,
        /// <summary>Parallel rays from a direction.</summary>
        Directional = 1,
        /// <summary>Every direction from a point.</summary>
        Point = 2,
        /// <summary>A rectangle (baked lighting only).</summary>
        Area = 3
    }
}
