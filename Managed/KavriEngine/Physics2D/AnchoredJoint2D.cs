using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A 2D joint with a point on each body.</summary>
    public class AnchoredJoint2D : Joint2D
    {
        /// <summary>The joint's point on its own body, in the body's space.</summary>
        public Vector2 anchor
        {
            get
            {
                Vector2 value;
                INTERNAL_get_anchor(out value);
                return value;
            }
            set { INTERNAL_set_anchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchor(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchor(ref Vector2 value);

        /// <summary>The joint's point on the connected body (a world point without one).</summary>
        public Vector2 connectedAnchor
        {
            get
            {
                Vector2 value;
                INTERNAL_get_connectedAnchor(out value);
                return value;
            }
            set { INTERNAL_set_connectedAnchor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_connectedAnchor(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_connectedAnchor(ref Vector2 value);
    }
}
