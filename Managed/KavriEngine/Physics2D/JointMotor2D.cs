namespace KavriEngine
{
    /// <summary>A 2D joint's motor.</summary>
    public struct JointMotor2D
    {
        float m_MotorSpeed;
        float m_MaximumMotorForce;

        /// <summary>The speed the motor aims at.</summary>
        public float motorSpeed { get { return m_MotorSpeed; } set { m_MotorSpeed = value; } }

        /// <summary>The most force or torque the motor uses.</summary>
        public float maxMotorTorque { get { return m_MaximumMotorForce; } set { m_MaximumMotorForce = value; } }
    }
}
