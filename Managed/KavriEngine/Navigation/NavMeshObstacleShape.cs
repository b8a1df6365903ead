namespace KavriEngine
{
    /// <summary>The shape of a NavMeshObstacle.</summary>
    public enum NavMeshObstacleShape
    {
        /// <summary>An upright capsule.</summary>
        Capsule = 0,
        /// <summary>A box.</summary>
        Box = 1,
    }
}
