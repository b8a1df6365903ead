namespace KavriEngine
{
    /// <summary>Where a 2D joint stands against its limits.</summary>
    public enum JointLimitState2D
    {
        /// <summary>Between its limits, or without them.</summary>
        Inactive = 0,
        /// <summary>At its lower limit.</summary>
        LowerLimit = 1,
        /// <summary>At its upper limit.</summary>
        UpperLimit = 2,
        /// <summary>Its limits are equal.</summary>
        EqualLimits = 3
    }
}
