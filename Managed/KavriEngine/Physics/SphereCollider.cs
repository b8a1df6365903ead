using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A sphere-shaped collider.</summary>
    public sealed class SphereCollider : Collider
    {
        /// <summary>The sphere's centre in the object's local space.</summary>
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

        /// <summary>The sphere's radius in the object's local space.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
