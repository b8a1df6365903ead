using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The global settings of 3D physics.</summary>
    public static class Physics
    {
        /// <summary>The acceleration every rigid body with gravity falls by.</summary>
        public static Vector3 gravity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_gravity(out value);
                return value;
            }
            set { INTERNAL_set_gravity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_gravity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_gravity(ref Vector3 value);

        /// <summary>Has no effect: reads 0.</summary>
        public static extern float minPenetrationForPenalty
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The contact offset new colliders get; must be greater than zero.</summary>
        public static extern float defaultContactOffset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Contacts closing slower than this do not bounce.</summary>
        public static extern float bounceThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Has no effect: reads 0.</summary>
        public static extern float sleepVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Has no effect: reads 0.</summary>
        public static extern float sleepAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Has no effect: reads 0 (set it on each Rigidbody).</summary>
        public static extern float maxAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The solver iterations new rigid bodies get, 1 to 100.</summary>
        public static extern int solverIterationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The energy below which new rigid bodies fall asleep.</summary>
        public static extern float sleepThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Has no effect: reads 0.</summary>
        public static extern float penetrationPenaltyForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
