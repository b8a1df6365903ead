namespace KavriEngine
{
    /// <summary>How carefully an agent avoids other agents and obstacles.</summary>
    public enum ObstacleAvoidanceType
    {
        /// <summary>No avoidance.</summary>
        NoObstacleAvoidance = 0,
        /// <summary>The coarsest avoidance.</summary>
        LowQualityObstacleAvoidance = 1,
        /// <summary>Medium avoidance.</summary>
        MedQualityObstacleAvoidance = 2,
        /// <summary>Good avoidance.</summary>
        GoodQualityObstacleAvoidance = 3,
        /// <summary>The most careful avoidance.</summary>
        HighQualityObstacleAvoidance = 4,
    }
}
