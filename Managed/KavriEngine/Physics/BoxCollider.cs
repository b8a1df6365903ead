using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A box-shaped collider.</summary>
    public sealed class BoxCollider : Collider
    {
        /// <summary>The box's centre in the object's local space.</summary>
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

        /// <summary>The box's size in the object's local space.</summary>
        public Vector3 size
        {
            get
            {
                Vector3 value;
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector3 value);
    }
}
