namespace KavriEngine
{
    /// <summary>A wheel's suspension.</summary>
    public struct JointSuspension2D
    {
        float m_DampingRatio;
        float m_Frequency;
        float m_Angle;

        /// <summary>How much the suspension's oscillation is damped, 0 to 1.</summary>
        public float dampingRatio { get { return m_DampingRatio; } set { m_DampingRatio = value; } }

        /// <summary>The suspension's frequency in hertz.</summary>
        public float frequency { get { return m_Frequency; } set { m_Frequency = value; } }

        /// <summary>The suspension axis' angle in degrees.</summary>
        public float angle { get { return m_Angle; } set { m_Angle = value; } }
    }
}
