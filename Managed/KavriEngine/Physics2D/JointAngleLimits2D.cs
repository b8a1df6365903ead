namespace KavriEngine
{
    /// <summary>A hinge's angle limits in degrees.</summary>
    public struct JointAngleLimits2D
    {
        float m_LowerAngle;
        float m_UpperAngle;

        /// <summary>The lower angle.</summary>
        public float min { get { return m_LowerAngle; } set { m_LowerAngle = value; } }

        /// <summary>The upper angle.</summary>
        public float max { get { return m_UpperAngle; } set { m_UpperAngle = value; } }
    }
}
