using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>One point where two colliders touch.</summary>
    public struct ContactPoint
    {
        // Written by the engine.
#pragma warning disable 649
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal int m_ThisColliderInstanceID;
        internal int m_OtherColliderInstanceID;
#pragma warning restore 649

        /// <summary>The point in world space.</summary>
        public Vector3 point { get { return m_Point; } }

        /// <summary>The normal at the point, away from the other collider.</summary>
        public Vector3 normal { get { return m_Normal; } }

        /// <summary>The collider of the receiver.</summary>
        public Collider thisCollider { get { return ColliderFromInstanceId(m_ThisColliderInstanceID); } }

        /// <summary>The other collider.</summary>
        public Collider otherCollider { get { return ColliderFromInstanceId(m_OtherColliderInstanceID); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider ColliderFromInstanceId(int instanceID);
    }
}
