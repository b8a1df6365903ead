using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>A particle's collision of the last update.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct ParticleCollisionEvent
    {
        Vector3 m_Intersection;
        Vector3 m_Normal;
        Vector3 m_Velocity;
        int m_ColliderInstanceID;

        /// <summary>The contact point in world space.</summary>
        public Vector3 intersection { get { return m_Intersection; } }
        /// <summary>The surface normal in world space.</summary>
        public Vector3 normal { get { return m_Normal; } }
        /// <summary>The particle's velocity in world space.</summary>
        public Vector3 velocity { get { return m_Velocity; } }
        /// <summary>The collider that was hit.</summary>
        public Component collider { get { return InstanceIDToCollider(m_ColliderInstanceID); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Component InstanceIDToCollider(int instanceID);
    }

    internal static class ParticleSystemExtensionsImpl
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetSafeCollisionEventSize(ParticleSystem ps);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetCollisionEvents(ParticleSystem ps, GameObject go,
                                                      ParticleCollisionEvent[] collisionEvents);
    }
}
