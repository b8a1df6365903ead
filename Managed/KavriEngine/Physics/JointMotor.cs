namespace KavriEngine
{
    /// <summary>The motor of a hinge: the velocity it turns towards and the force it may use.</summary>
    public struct JointMotor
    {
        float m_TargetVelocity;
        float m_Force;
        int m_FreeSpin;

        /// <summary>The turning rate the motor aims at, in degrees per second.</summary>
        public float targetVelocity { get { return m_TargetVelocity; } set { m_TargetVelocity = value; } }

        /// <summary>The largest force the motor uses.</summary>
        public float force { get { return m_Force; } set { m_Force = value; } }

        /// <summary>Whether the motor only accelerates and never brakes.</summary>
        public bool freeSpin { get { return m_FreeSpin != 0; } set { m_FreeSpin = value ? 1 : 0; } }
    }
}
