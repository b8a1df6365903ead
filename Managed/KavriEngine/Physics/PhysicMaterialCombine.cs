namespace KavriEngine
{
    /// <summary>
    /// How the frictions or bouncinesses of two touching colliders combine (the larger mode of the two wins).
    /// </summary>
    public enum PhysicMaterialCombine
    {
        /// <summary>The mean of the two values.</summary>
        Average = 0,
        /// <summary>The product of the two values.</summary>
        Multiply = 1,
        /// <summary>The smaller of the two values.</summary>
        Minimum = 2,
        /// <summary>The larger of the two values.</summary>
        Maximum = 3,
    }
}
