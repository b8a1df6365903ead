namespace KavriEngine
{
    /// <summary>The angle limits of a hinge, in degrees, with the bounciness at each end.</summary>
    public struct JointLimits
    {
        float m_Min;
        float m_MinBounce;
        // Not used; keeps the record's layout equal to the engine's.
#pragma warning disable 169
        float m_MinBounceVelocity;
        float m_Max;
        float m_MaxBounce;
        float m_MaxBounceVelocity;
#pragma warning restore 169
        float m_ContactDistance;

        /// <summary>The lowest angle.</summary>
        public float min { get { return m_Min; } set { m_Min = value; } }

        /// <summary>The bounciness at the lowest angle.</summary>
        public float minBounce { get { return m_MinBounce; } set { m_MinBounce = value; } }

        /// <summary>The highest angle.</summary>
        public float max { get { return m_Max; } set { m_Max = value; } }

        /// <summary>The bounciness at the highest angle.</summary>
        public float maxBounce { get { return m_MaxBounce; } set { m_MaxBounce = value; } }

        /// <summary>How near a limit (degrees) the solver starts to hold it.</summary>
        public float contactDistance { get { return m_ContactDistance; } set { m_ContactDistance = value; } }
    }
}
