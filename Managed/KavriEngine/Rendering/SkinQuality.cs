namespace KavriEngine
{
    /// <summary>The most bones that may move one vertex of a skinned mesh.</summary>
    public enum SkinQuality
    {
        /// <summary>As the current quality level says.</summary>
        Auto = 0,
        /// <summary>One bone.</summary>
        Bone1 = 1,
        /// <summary>Two bones.</summary>
        Bone2 = 2,
        /// <summary>Four bones.</summary>
        Bone4 = 4
    }
}
