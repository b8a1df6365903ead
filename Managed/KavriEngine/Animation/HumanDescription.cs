namespace KavriEngine
{
    /// <summary>How a model's skeleton maps onto the human body, to build a humanoid <see cref="Avatar"/>.</summary>
    public struct HumanDescription
    {
        // The engine reads these fields by name.

        /// <summary>The model's bones that stand for human bones.</summary>
        public HumanBone[] human;

        /// <summary>The model's skeleton in its reference pose.</summary>
        public SkeletonBone[] skeleton;

        internal float m_ArmTwist;
        internal float m_ForeArmTwist;
        internal float m_UpperLegTwist;
        internal float m_LegTwist;
        internal float m_ArmStretch;
        internal float m_LegStretch;
        internal float m_FeetSpacing;

        /// <summary>How much of the twist the upper arms keep (0 to 1).</summary>
        public float upperArmTwist { get { return m_ArmTwist; } set { m_ArmTwist = value; } }

        /// <summary>How much of the twist the forearms keep (0 to 1).</summary>
        public float lowerArmTwist { get { return m_ForeArmTwist; } set { m_ForeArmTwist = value; } }

        /// <summary>How much of the twist the upper legs keep (0 to 1).</summary>
        public float upperLegTwist { get { return m_UpperLegTwist; } set { m_UpperLegTwist = value; } }

        /// <summary>How much of the twist the lower legs keep (0 to 1).</summary>
        public float lowerLegTwist { get { return m_LegTwist; } set { m_LegTwist = value; } }

        /// <summary>How far the arms may stretch to reach an IK goal (a share of their length).</summary>
        public float armStretch { get { return m_ArmStretch; } set { m_ArmStretch = value; } }

        /// <summary>How far the legs may stretch to reach an IK goal (a share of their length).</summary>
        public float legStretch { get { return m_LegStretch; } set { m_LegStretch = value; } }

        /// <summary>The spacing of the feet.</summary>
        public float feetSpacing { get { return m_FeetSpacing; } set { m_FeetSpacing = value; } }
    }
}
