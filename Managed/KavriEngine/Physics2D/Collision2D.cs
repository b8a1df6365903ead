namespace KavriEngine
{
    /// <summary>What the receiver of "OnCollisionEnter2D", "OnCollisionStay2D" and "OnCollisionExit2D" is
    /// told about the collision: the other party and where the two touch.</summary>
    public class Collision2D
    {
        // Written by the engine, in this order.
#pragma warning disable 649
        internal Rigidbody2D m_Rigidbody;
        internal Collider2D m_Collider;
        internal ContactPoint2D[] m_Contacts;
        internal Vector2 m_RelativeVelocity;
        internal bool m_Enabled;
#pragma warning restore 649

        /// <summary>The other party's Rigidbody2D, or null when it has none.</summary>
        public Rigidbody2D rigidbody { get { return m_Rigidbody; } }

        /// <summary>The other party's collider.</summary>
        public Collider2D collider { get { return m_Collider; } }

        /// <summary>The other party's body's transform, else its collider's.</summary>
        public Transform transform
        {
            get
            {
                if (m_Rigidbody != null)
                    return m_Rigidbody.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }

        /// <summary>The other party's game object (its body's, else its collider's).</summary>
        public GameObject gameObject
        {
            get
            {
                if (m_Rigidbody != null)
                    return m_Rigidbody.gameObject;
                return m_Collider != null ? m_Collider.gameObject : null;
            }
        }

        /// <summary>The points where the two touch (at most 2), with normals towards the receiver.</summary>
        public ContactPoint2D[] contacts { get { return m_Contacts; } }

        /// <summary>The receiver's velocity relative to the other party at the first contact point.</summary>
        public Vector2 relativeVelocity { get { return m_RelativeVelocity; } }

        /// <summary>Whether the contact takes effect (false when an effector switched it off).</summary>
        public bool enabled { get { return m_Enabled; } }
    }
}
