namespace KavriEngine
{
    /// <summary>The most bones that move one vertex.</summary>
    public enum BlendWeights
    {
        /// <summary>One bone.</summary>
        OneBone = 1,
        /// <summary>Two bones.</summary>
        TwoBones = 2,
        /// <summary>Four bones.</summary>
        FourBones = 4
    }
}
