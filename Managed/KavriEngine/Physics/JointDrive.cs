namespace KavriEngine
{
    /// <summary>A drive of a configurable joint: which of its spring and damper act, their strengths and the
    /// largest force it uses.</summary>
    public struct JointDrive
    {
        int m_Mode;
        float m_PositionSpring;
        float m_PositionDamper;
        float m_MaximumForce;

        /// <summary>Bit 1: the position spring acts; bit 2: the position damper acts.</summary>
        public int mode { get { return m_Mode; } set { m_Mode = value; } }

        /// <summary>The stiffness towards the target position.</summary>
        public float positionSpring { get { return m_PositionSpring; } set { m_PositionSpring = value; } }

        /// <summary>The damping towards the target velocity.</summary>
        public float positionDamper { get { return m_PositionDamper; } set { m_PositionDamper = value; } }

        /// <summary>The largest force the drive uses.</summary>
        public float maximumForce { get { return m_MaximumForce; } set { m_MaximumForce = value; } }
    }
}
