namespace KavriEngine
{
    /// <summary>How much of a target's position (per axis) and rotation target matching reaches.</summary>
    public struct MatchTargetWeightMask
    {
        private Vector3 m_PositionXYZWeight;
        private float m_RotationWeight;

        /// <summary>A mask of the position weights per axis and the rotation weight.</summary>
        public MatchTargetWeightMask(Vector3 positionXYZWeight, float rotationWeight)
        {
            m_PositionXYZWeight = positionXYZWeight;
            m_RotationWeight = rotationWeight;
        }

        /// <summary>The position weight per axis.</summary>
        public Vector3 positionXYZWeight
        {
            get { return m_PositionXYZWeight; }
            set { m_PositionXYZWeight = value; }
        }

        /// <summary>The rotation weight.</summary>
        public float rotationWeight
        {
            get { return m_RotationWeight; }
            set { m_RotationWeight = value; }
        }
    }
}
