namespace KavriEngine
{
    /// <summary>Whether a joint puts drifting bodies back.</summary>
    public enum JointProjectionMode
    {
        /// <summary>Never.</summary>
        None = 0,
        /// <summary>Beyond its projection distance or angle.</summary>
        PositionAndRotation = 1,
    }
}
