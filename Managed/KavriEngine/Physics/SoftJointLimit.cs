namespace KavriEngine
{
    /// <summary>A joint limit (degrees for angles, metres for distances) with its bounciness.</summary>
    public struct SoftJointLimit
    {
        float m_Limit;
        float m_Bounciness;
        float m_ContactDistance;

        /// <summary>The limit itself.</summary>
        public float limit { get { return m_Limit; } set { m_Limit = value; } }

        /// <summary>How much of the speed is kept when the limit is hit (0 to 1).</summary>
        public float bounciness { get { return m_Bounciness; } set { m_Bounciness = value; } }

        /// <summary>How near the limit the solver starts to hold it (0: a default).</summary>
        public float contactDistance { get { return m_ContactDistance; } set { m_ContactDistance = value; } }
    }
}
