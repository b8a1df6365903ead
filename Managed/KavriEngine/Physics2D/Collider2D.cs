using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The base of the 2D colliders: shapes that collide in the 2D physics world, moving with the Rigidbody2D
    /// of their game object or of its nearest ancestor with one.</summary>
    public class Collider2D : Behaviour
    {
        /// <summary>A trigger reports overlaps (OnTriggerEnter2D and the rest) and stops nothing.</summary>
        public extern bool isTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether an effector on the game object uses the collider.</summary>
        public extern bool usedByEffector
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The shape's offset from the game object's position, in its own space.</summary>
        public Vector2 offset
        {
            get
            {
                Vector2 value;
                INTERNAL_get_offset(out value);
                return value;
            }
            set { INTERNAL_set_offset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_offset(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_offset(ref Vector2 value);

        /// <summary>The Rigidbody2D the collider moves with (its own game object's or an ancestor's), or null on the
        /// static ground.</summary>
        public extern Rigidbody2D attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The number of shapes the collider is made of (0 while it has none).</summary>
        public extern int shapeCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The world box around the collider's shapes.</summary>
        public Bounds bounds
        {
            get
            {
                Bounds value;
                INTERNAL_get_bounds(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bounds(out Bounds value);

        /// <summary>0, or why the last build made no shape (1) or left pieces out (2).</summary>
        public extern int errorState
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Whether the world point lies inside one of the collider's shapes.</summary>
        public bool OverlapPoint(Vector2 point)
        {
            return INTERNAL_CALL_OverlapPoint(this, ref point);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_OverlapPoint(Collider2D self, ref Vector2 point);

        /// <summary>The surface's material, null for the settings' default; the shapes take a new one when next
        /// built.</summary>
        public extern PhysicsMaterial2D sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the collider touches the other one now (false for null).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsTouching(Collider2D collider);

        /// <summary>Whether the collider touches a collider on one of the mask's layers.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsTouchingLayers(int layerMask = Physics2D.AllLayers);
    }
}
