using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A box or capsule that agents must not walk through: while it moves the agents avoid it; a
    /// carving obstacle that stands still cuts a hole into the navigation mesh.
    /// </summary>
    public sealed class NavMeshObstacle : Behaviour
    {
        /// <summary>The capsule's height (twice the half height).</summary>
        public extern float height
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The capsule's radius.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The velocity agents expect the obstacle to move at.</summary>
        public Vector3 velocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
            set { INTERNAL_set_velocity(ref value); }
        }

        /// <summary>Whether the obstacle cuts the navigation mesh while it stands still.</summary>
        public extern bool carving
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether it carves only once it has stood still for a while.</summary>
        public extern bool carveOnlyStationary
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How far it must move to count as moving.</summary>
        public extern float carvingMoveThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How long it must stand still to carve again.</summary>
        public extern float carvingTimeToStationary
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Box or capsule; a new shape is fitted to the object's renderers.</summary>
        public extern NavMeshObstacleShape shape
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The shape's centre in the object's own space.</summary>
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

        /// <summary>Fits the shape to the object's renderers.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void FitExtents();

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_velocity(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_center(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_center(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_size(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_size(ref Vector3 value);
    }
}
