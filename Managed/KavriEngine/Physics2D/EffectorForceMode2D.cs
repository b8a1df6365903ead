namespace KavriEngine
{
    /// <summary>How a point effector's force falls off with distance.</summary>
    public enum EffectorForceMode2D
    {
        /// <summary>The same force at every distance.</summary>
        Constant = 0,
        /// <summary>The force divided by the scaled distance.</summary>
        InverseLinear = 1,
        /// <summary>The force divided by the squared scaled distance.</summary>
        InverseSquared = 2
    }
}
