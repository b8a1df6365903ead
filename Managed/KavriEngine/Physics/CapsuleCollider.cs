using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A capsule-shaped collider.</summary>
    public sealed class CapsuleCollider : Collider
    {
        /// <summary>The capsule's centre in the object's local space.</summary>
        public Vector3 center
        {
            get
            {
                Vector3 value;
                INTERNAL_get_center(out value);
                return value;
            }
            set { INTERNAL_set_center(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector3 value);

        /// <summary>The radius of the capsule's caps.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The capsule's whole height, caps included.</summary>
        public extern float height
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The axis of the capsule: 0 x, 1 y, 2 z.</summary>
        public extern int direction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
