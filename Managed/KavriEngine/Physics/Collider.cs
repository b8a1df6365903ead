using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The base of the 3D colliders.</summary>
    public class Collider : Component
    {
        /// <summary>Whether the collider takes part in collisions and queries.</summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The rigid body the collider moves with, or null for a static collider.</summary>
        public extern Rigidbody attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>A trigger reports overlaps and stops nothing.</summary>
        public extern bool isTrigger
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance at which contacts start to be generated.</summary>
        public extern float contactOffset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>
        /// The collider's own material: a copy of its shared material (or of the default one) made on first use,
        /// which then becomes its shared material.
        /// </summary>
        public extern PhysicMaterial material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The material the collider uses, null for the default one.</summary>
        public extern PhysicMaterial sharedMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The closest point of the collider's bounds to the position.</summary>
        public Vector3 ClosestPointOnBounds(Vector3 position)
        {
            return INTERNAL_CALL_ClosestPointOnBounds(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ClosestPointOnBounds(Collider self, ref Vector3 position);

        /// <summary>The world-space bounds of the collider.</summary>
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

        /// <summary>Casts the ray against this collider only.</summary>
        public bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance)
        {
            return INTERNAL_CALL_Internal_Raycast(this, ref ray, out hitInfo, maxDistance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(Collider self, ref Ray ray, out RaycastHit hitInfo,
                                                          float maxDistance);
    }
}
