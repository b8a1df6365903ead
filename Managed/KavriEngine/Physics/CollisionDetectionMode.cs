namespace KavriEngine
{
    /// <summary>How a Rigidbody looks for collisions.</summary>
    public enum CollisionDetectionMode
    {
        /// <summary>At the end of each step.</summary>
        Discrete = 0,
        /// <summary>Along its path against static colliders.</summary>
        Continuous = 1,
        /// <summary>Along its path against every collider.</summary>
        ContinuousDynamic = 2,
    }
}
