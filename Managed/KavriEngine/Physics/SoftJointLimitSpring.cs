namespace KavriEngine
{
    /// <summary>The spring that softens joint limits: stiffness and damping (0: a hard limit).</summary>
    public struct SoftJointLimitSpring
    {
        float m_Spring;
        float m_Damper;

        /// <summary>The stiffness.</summary>
        public float spring { get { return m_Spring; } set { m_Spring = value; } }

        /// <summary>The damping.</summary>
        public float damper { get { return m_Damper; } set { m_Damper = value; } }
    }
}
