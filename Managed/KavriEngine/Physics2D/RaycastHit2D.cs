namespace KavriEngine
{
    /// <summary>Where a 2D ray, line or cast met a collider.</summary>
    public struct RaycastHit2D
    {
        // The engine's own record, field for field.
        // Written by the engine.
#pragma warning disable 649
        private Vector2 m_Centroid;
        private Vector2 m_Point;
        private Vector2 m_Normal;
        private float m_Distance;
        private float m_Fraction;
        private Collider2D m_Collider;
#pragma warning restore 649

        /// <summary>For a ray or line the point; for a cast where the cast shape was at the impact.</summary>
        public Vector2 centroid { get { return m_Centroid; } set { m_Centroid = value; } }

        /// <summary>The point of contact in world space.</summary>
        public Vector2 point { get { return m_Point; } set { m_Point = value; } }

        /// <summary>The surface normal at the point, pointing away from the collider.</summary>
        public Vector2 normal { get { return m_Normal; } set { m_Normal = value; } }

        /// <summary>The distance from the query's origin to the point.</summary>
        public float distance { get { return m_Distance; } set { m_Distance = value; } }

        /// <summary>Where along the query the hit lies, 0 at its origin and 1 at its end (for an infinite query the
        /// distance along it).</summary>
        public float fraction { get { return m_Fraction; } set { m_Fraction = value; } }

        /// <summary>The collider hit; null when nothing was.</summary>
        public Collider2D collider { get { return m_Collider; } }

        /// <summary>The 2D rigid body the collider is attached to, or null.</summary>
        public Rigidbody2D rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }

        /// <summary>The Transform of the body hit, else of the collider; null when nothing was hit.</summary>
        public Transform transform
        {
            get
            {
                Rigidbody2D body = rigidbody;
                if (body != null)
                    return body.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }

        /// <summary>Whether something was hit.</summary>
        public static implicit operator bool(RaycastHit2D hit)
        {
            return hit.m_Collider != null;
        }
    }
}
