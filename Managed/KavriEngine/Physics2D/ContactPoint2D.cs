using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>One point where two 2D colliders touch.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint2D
    {
        // Written by the engine, in this order.
#pragma warning disable 649
        internal Vector2 m_Point;
        internal Vector2 m_Normal;
        internal Collider2D m_Collider;
        internal Collider2D m_OtherCollider;
#pragma warning restore 649

        /// <summary>The point in world space.</summary>
        public Vector2 point { get { return m_Point; } }

        /// <summary>The normal at the point, from the other party towards the receiver.</summary>
        public Vector2 normal { get { return m_Normal; } }

        /// <summary>The other party's collider.</summary>
        public Collider2D collider { get { return m_Collider; } }

        /// <summary>The receiver's collider.</summary>
        public Collider2D otherCollider { get { return m_OtherCollider; } }
    }
}
