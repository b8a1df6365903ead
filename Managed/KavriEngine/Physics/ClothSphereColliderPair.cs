namespace KavriEngine
{
    /// <summary>One or two sphere colliders a cloth collides with; two different spheres also make
    /// a tapered capsule between them.</summary>
    public struct ClothSphereColliderPair
    {
        SphereCollider m_First;
        SphereCollider m_Second;

        /// <summary>A single sphere.</summary>
        public ClothSphereColliderPair(SphereCollider a)
        {
            m_First = a;
            m_Second = null;
        }

        /// <summary>Two spheres and the capsule between them.</summary>
        public ClothSphereColliderPair(SphereCollider a, SphereCollider b)
        {
            m_First = a;
            m_Second = b;
        }

        /// <summary>The first sphere.</summary>
        public SphereCollider first { get { return m_First; } set { m_First = value; } }

        /// <summary>The second sphere (null: none).</summary>
        public SphereCollider second { get { return m_Second; } set { m_Second = value; } }
    }
}
