namespace KavriEngine
{
    /// <summary>One reading of a device's accelerometer; the desktop has none.</summary>
    public struct AccelerationEvent
    {
#pragma warning disable 649 // written by the engine
        private Vector3 m_Acceleration;
        private float m_TimeDelta;
#pragma warning restore 649

        /// <summary>The acceleration in g.</summary>
        public Vector3 acceleration { get { return m_Acceleration; } }

        /// <summary>Seconds since the previous reading.</summary>
        public float deltaTime { get { return m_TimeDelta; } }
    }
}
