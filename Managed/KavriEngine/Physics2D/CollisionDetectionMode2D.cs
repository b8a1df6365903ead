namespace KavriEngine
{
    /// <summary>How a Rigidbody2D finds its collisions.</summary>
    public enum CollisionDetectionMode2D
    {
        /// <summary>At the end of each step only.</summary>
        None = 0,
        /// <summary>Along its path, so fast bodies do not pass through others.</summary>
        Continuous = 1,
    }
}
