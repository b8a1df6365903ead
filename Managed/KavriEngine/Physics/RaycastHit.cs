using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Where a ray or a sweep met a collider.</summary>
    public struct RaycastHit
    {
        // The engine's own record, field for field.
        // Written by the engine.
#pragma warning disable 649
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private int m_FaceID;
        private float m_Distance;
        private Vector2 m_UV;
        private Collider m_Collider;
#pragma warning restore 649

        /// <summary>The point of impact in world space.</summary>
        public Vector3 point { get { return m_Point; } set { m_Point = value; } }

        /// <summary>The surface normal at the point.</summary>
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }

        /// <summary>The barycentric coordinate of the point in the hit triangle.</summary>
        public Vector3 barycentricCoordinate
        {
            get { return new Vector3(1.0f - (m_UV.y + m_UV.x), m_UV.x, m_UV.y); }
            set { m_UV = new Vector2(value.y, value.z); }
        }

        /// <summary>The texture coordinate at the point (first set) for a mesh collider's hit; (0, 0)
        /// for other colliders.</summary>
        public Vector2 textureCoord
        {
            get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 0); }
        }

        /// <summary>The texture coordinate at the point from the second set (the first when the mesh
        /// has no second).</summary>
        public Vector2 textureCoord2
        {
            get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1); }
        }

        private static Vector2 CalculateRaycastTexCoord(Collider col, Vector2 uv, Vector3 point, int face,
                                                        int textcoord)
        {
            return INTERNAL_CALL_CalculateRaycastTexCoord(col, ref uv, ref point, face, textcoord);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector2 INTERNAL_CALL_CalculateRaycastTexCoord(Collider col, ref Vector2 uv,
                                                                              ref Vector3 point, int face,
                                                                              int textcoord);

        /// <summary>The distance from the query's origin to the point.</summary>
        public float distance { get { return m_Distance; } set { m_Distance = value; } }

        /// <summary>The index of the hit triangle of a mesh collider's mesh; -1 for other colliders.</summary>
        public int triangleIndex { get { return m_FaceID; } }

        /// <summary>The collider that was hit.</summary>
        public Collider collider { get { return m_Collider; } }

        /// <summary>The rigid body of the hit collider, or null.</summary>
        public Rigidbody rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }

        /// <summary>The transform of the hit body, else of the hit collider.</summary>
        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }
    }
}
