namespace KavriEngine
{
    /// <summary>How a tyre's grip follows its slip: rising to the extremum, then towards the
    /// asymptote, where it stays; the stiffness scales the whole curve.</summary>
    public struct WheelFrictionCurve
    {
        private float m_ExtremumSlip;
        private float m_ExtremumValue;
        private float m_AsymptoteSlip;
        private float m_AsymptoteValue;
        private float m_Stiffness;

        /// <summary>The slip at which the grip is greatest.</summary>
        public float extremumSlip { get { return m_ExtremumSlip; } set { m_ExtremumSlip = value; } }

        /// <summary>The greatest grip, as a factor of the tyre's load.</summary>
        public float extremumValue { get { return m_ExtremumValue; } set { m_ExtremumValue = value; } }

        /// <summary>The slip from which the grip stays at the asymptote value.</summary>
        public float asymptoteSlip { get { return m_AsymptoteSlip; } set { m_AsymptoteSlip = value; } }

        /// <summary>The grip of a sliding tyre.</summary>
        public float asymptoteValue { get { return m_AsymptoteValue; } set { m_AsymptoteValue = value; } }

        /// <summary>The factor of the whole curve.</summary>
        public float stiffness { get { return m_Stiffness; } set { m_Stiffness = value; } }
    }
}
