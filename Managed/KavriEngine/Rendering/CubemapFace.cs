namespace KavriEngine
{
    /// <summary>The faces of a cube map.</summary>
    public enum CubemapFace
    {
        /// <summary>Right (+x).</summary>
        PositiveX = 0,
        /// <summary>Left (-x).</summary>
        NegativeX = 1,
        /// <summary>Up (+y).</summary>
        PositiveY = 2,
        /// <summary>Down (-y).</summary>
        NegativeY = 3,
        /// <summary>Front (+z).</summary>
        PositiveZ = 4,
        /// <summary>Back (-z).</summary>
        NegativeZ = 5
    }
}
