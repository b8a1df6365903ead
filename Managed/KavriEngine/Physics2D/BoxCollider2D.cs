using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A rectangle in the 2D physics world.</summary>
    public sealed class BoxCollider2D : Collider2D
    {
        /// <summary>The rectangle's width and height in the game object's space (a size that is not finite is
        /// refused).</summary>
        public Vector2 size
        {
            get
            {
                Vector2 value;
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_size(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_size(ref Vector2 value);
    }
}
