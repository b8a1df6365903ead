using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A box of the scene in which occlusion culling applies.</summary>
    public sealed class OcclusionArea : Component
    {
        /// <summary>The box's centre in the game object's space.</summary>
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

        /// <summary>The box's size.</summary>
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
