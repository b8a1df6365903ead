namespace KavriEngine
{
    /// <summary>What the receiver of "OnControllerColliderHit" is told about a character
    /// controller's hit while it moved.</summary>
    public class ControllerColliderHit
    {
        // Written by the engine.
#pragma warning disable 649
        internal CharacterController m_Controller;
        internal Collider m_Collider;
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Vector3 m_MoveDirection;
        internal float m_MoveLength;
        internal int m_Push;
#pragma warning restore 649

        /// <summary>The controller that hit.</summary>
        public CharacterController controller { get { return m_Controller; } }

        /// <summary>The collider it hit.</summary>
        public Collider collider { get { return m_Collider; } }

        /// <summary>The hit collider's rigid body, or null.</summary>
        public Rigidbody rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }

        /// <summary>The hit collider's game object.</summary>
        public GameObject gameObject { get { return m_Collider != null ? m_Collider.gameObject : null; } }

        /// <summary>The hit collider's transform.</summary>
        public Transform transform { get { return m_Collider != null ? m_Collider.transform : null; } }

        /// <summary>The point of contact in world space.</summary>
        public Vector3 point { get { return m_Point; } }

        /// <summary>The surface's normal at the point, in world space.</summary>
        public Vector3 normal { get { return m_Normal; } }

        /// <summary>The direction of the move that hit.</summary>
        public Vector3 moveDirection { get { return m_MoveDirection; } }

        /// <summary>How far the move was to go.</summary>
        public float moveLength { get { return m_MoveLength; } }
    }
}
