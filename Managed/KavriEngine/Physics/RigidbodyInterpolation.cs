namespace KavriEngine
{
    /// <summary>How a Rigidbody's transform moves between physics steps.</summary>
    public enum RigidbodyInterpolation
    {
        /// <summary>It jumps with each step.</summary>
        None = 0,
        /// <summary>Between the poses of the last two steps.</summary>
        Interpolate = 1,
        /// <summary>Ahead of the last step by the body's velocities.</summary>
        Extrapolate = 2,
    }
}
