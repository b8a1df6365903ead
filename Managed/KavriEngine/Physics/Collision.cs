namespace KavriEngine
{
    /// <summary>What the receiver of "OnCollisionEnter", "OnCollisionStay" and "OnCollisionExit" is
    /// told about the collision.</summary>
    public class Collision
    {
        // Written by the engine.
#pragma warning disable 649
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;
#pragma warning restore 649

        /// <summary>The relative linear velocity of the two objects.</summary>
        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }

        /// <summary>The other object's rigid body, or null.</summary>
        public Rigidbody rigidbody { get { return m_Rigidbody; } }

        /// <summary>The other collider.</summary>
        public Collider collider { get { return m_Collider; } }

        /// <summary>The other object's body's transform, else its collider's.</summary>
        public Transform transform
        {
            get
            {
                if (m_Rigidbody != null)
                    return m_Rigidbody.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }

        /// <summary>The other object's game object (its body's, else its collider's).</summary>
        public GameObject gameObject
        {
            get
            {
                if (m_Rigidbody != null)
                    return m_Rigidbody.gameObject;
                return m_Collider != null ? m_Collider.gameObject : null;
            }
        }

        /// <summary>The points where the two touch (at most 16).</summary>
        public ContactPoint[] contacts { get { return m_Contacts; } }
    }
}
