namespace KavriEngine
{
    /// <summary>The muscle limits of a human bone, in degrees per axis.</summary>
    public struct HumanLimit
    {
        private Vector3 m_Min;
        private Vector3 m_Max;
        private Vector3 m_Center;
        private float m_AxisLength;
        private int m_UseDefaultValues;

        /// <summary>Whether the human model's default limits stand (the limits here are then ignored).</summary>
        public bool useDefaultValues
        {
            get { return m_UseDefaultValues != 0; }
            set { m_UseDefaultValues = value ? 1 : 0; }
        }

        /// <summary>The lowest angle per axis.</summary>
        public Vector3 min
        {
            get { return m_Min; }
            set { m_Min = value; }
        }

        /// <summary>The highest angle per axis.</summary>
        public Vector3 max
        {
            get { return m_Max; }
            set { m_Max = value; }
        }

        /// <summary>The resting angle per axis.</summary>
        public Vector3 center
        {
            get { return m_Center; }
            set { m_Center = value; }
        }

        /// <summary>The length of the bone's axes.</summary>
        public float axisLength
        {
            get { return m_AxisLength; }
            set { m_AxisLength = value; }
        }
    }
}
