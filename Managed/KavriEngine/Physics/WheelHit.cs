namespace KavriEngine
{
    /// <summary>Where a wheel touches the ground and how its tyre slips there.</summary>
    public struct WheelHit
    {
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private Vector3 m_ForwardDir;
        private Vector3 m_SidewaysDir;
        private float m_Force;
        private float m_ForwardSlip;
        private float m_SidewaysSlip;
        private Collider m_Collider;

        /// <summary>The contact point (world space).</summary>
        public Vector3 point { get { return m_Point; } set { m_Point = value; } }

        /// <summary>The ground's normal at the contact.</summary>
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }

        /// <summary>The direction the wheel rolls in.</summary>
        public Vector3 forwardDir { get { return m_ForwardDir; } set { m_ForwardDir = value; } }

        /// <summary>The wheel's sideways direction.</summary>
        public Vector3 sidewaysDir { get { return m_SidewaysDir; } set { m_SidewaysDir = value; } }

        /// <summary>The suspension's force on the ground.</summary>
        public float force { get { return m_Force; } set { m_Force = value; } }

        /// <summary>How much faster (positive) or slower the tyre turns than it rolls.</summary>
        public float forwardSlip { get { return m_ForwardSlip; } set { m_ForwardSlip = value; } }

        /// <summary>The tyre's sideways slip.</summary>
        public float sidewaysSlip { get { return m_SidewaysSlip; } set { m_SidewaysSlip = value; } }

        /// <summary>The collider under the wheel.</summary>
        public Collider collider { get { return m_Collider; } set { m_Collider = value; } }
    }
}
