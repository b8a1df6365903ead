namespace KavriEngine
{
    /// <summary>Whether a calculated <see cref="NavMeshPath"/> reaches its target.</summary>
    public enum NavMeshPathStatus
    {
        /// <summary>The path ends at the target.</summary>
        PathComplete = 0,
        /// <summary>The target cannot be reached: the path ends as near to it as the mesh allows.</summary>
        PathPartial = 1,
        /// <summary>No path.</summary>
        PathInvalid = 2,
    }
}
