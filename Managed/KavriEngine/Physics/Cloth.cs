using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Simulates the mesh of the SkinnedMeshRenderer on its game object as cloth.</summary>
    public sealed class Cloth : Component
    {
        /// <summary>The speed below which the cloth may sleep.</summary>
        public extern float sleepThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How strongly the cloth resists bending (0 to 1).</summary>
        public extern float bendingStiffness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How strongly the cloth resists stretching (above 0, at most 1).</summary>
        public extern float stretchingStiffness
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The part of the particles' speed lost per second (0 to 1).</summary>
        public extern float damping
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>A constant acceleration in world space.</summary>
        public Vector3 externalAcceleration
        {
            get
            {
                Vector3 value;
                INTERNAL_get_externalAcceleration(out value);
                return value;
            }
            set { INTERNAL_set_externalAcceleration(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_externalAcceleration(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_externalAcceleration(ref Vector3 value);

        /// <summary>The range of a random acceleration drawn every frame.</summary>
        public Vector3 randomAcceleration
        {
            get
            {
                Vector3 value;
                INTERNAL_get_randomAcceleration(out value);
                return value;
            }
            set { INTERNAL_set_randomAcceleration(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_randomAcceleration(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_randomAcceleration(ref Vector3 value);

        /// <summary>Whether gravity pulls the cloth.</summary>
        public extern bool useGravity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Always false: the cloth does not collide with itself.</summary>
        public extern bool selfCollision
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the cloth simulates.</summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The simulated particle positions, one per particle.</summary>
        public extern Vector3[] vertices
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The simulated particle normals, one per particle.</summary>
        public extern Vector3[] normals
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The part of sliding motion colliders take away (0 to 1).</summary>
        public extern float friction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much heavier colliding particles count (0 or more).</summary>
        public extern float collisionMassScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether fast particles are swept against colliders (1 or 0).</summary>
        public extern float useContinuousCollision
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether each triangle's centre collides too (1 or 0).</summary>
        public extern float useVirtualParticles
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Moves the cloth to its transform at once, without inertia.</summary>
        public void ClearTransformMotion()
        {
            INTERNAL_CALL_ClearTransformMotion(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_ClearTransformMotion(Cloth self);

        /// <summary>The constraints of each particle.</summary>
        public extern ClothSkinningCoefficient[] coefficients
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much the root's speed drags the cloth.</summary>
        public extern float worldVelocityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much of the root's acceleration the cloth feels.</summary>
        public extern float worldAccelerationScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Fades the simulation in or out over the time given; fading out disables the
        /// cloth at the end.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetEnabledFading(bool enabled, float interpolationTime);

        /// <summary>Fades over half a second.</summary>
        public void SetEnabledFading(bool enabled)
        {
            SetEnabledFading(enabled, 0.5f);
        }

        /// <summary>Solver iterations per second (at least 1).</summary>
        public extern uint solverFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The capsule colliders the cloth collides with.</summary>
        public extern CapsuleCollider[] capsuleColliders
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The sphere colliders the cloth collides with.</summary>
        public extern ClothSphereColliderPair[] sphereColliders
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
