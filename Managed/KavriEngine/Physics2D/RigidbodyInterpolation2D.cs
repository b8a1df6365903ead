namespace KavriEngine
{
    /// <summary>How a Rigidbody2D's transform moves between physics steps.</summary>
    public enum RigidbodyInterpolation2D
    {
        /// <summary>It jumps with each step.</summary>
        None = 0,
        /// <summary>Between the poses of the last two steps.</summary>
        Interpolate = 1,
        /// <summary>Ahead of the last step by the body's velocity.</summary>
        Extrapolate = 2,
    }
}
