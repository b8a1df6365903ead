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
        /// <summary>The layers the queries test by default: every layer but "Ignore Raycast" (2).</summary>
        public const int DefaultRaycastLayers = ~IgnoreRaycastLayer;

        /// <summary>The mask of the "Ignore Raycast" layer.</summary>
        public const int IgnoreRaycastLayer = 1 << 2;

        /// <summary>All layers.</summary>
        public const int AllLayers = ~0;

        /// <summary>True when the ray hits a collider within the distance.</summary>
        public static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf.Infinity,
                                   int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_Internal_RaycastTest(ref origin, ref direction, maxDistance, layerMask);
        }

        /// <summary>True when the ray hits a collider within the distance; the closest hit goes to hitInfo.</summary>
        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo,
                                   float maxDistance = Mathf.Infinity, int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, maxDistance, layerMask);
        }

        /// <summary>True when the ray hits a collider within the distance.</summary>
        public static bool Raycast(Ray ray, float maxDistance = Mathf.Infinity, int layerMask = DefaultRaycastLayers)
        {
            return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
        }

        /// <summary>True when the ray hits a collider within the distance; the closest hit goes to hitInfo.</summary>
        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance = Mathf.Infinity,
                                   int layerMask = DefaultRaycastLayers)
        {
            return Raycast(ray.origin, ray.direction, out hitInfo, maxDistance, layerMask);
        }

        /// <summary>Every hit of the ray within the distance, in no particular order.</summary>
        public static RaycastHit[] RaycastAll(Ray ray, float maxDistance = Mathf.Infinity,
                                              int layerMask = DefaultRaycastLayers)
        {
            return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
        }

        /// <summary>Every hit of the ray within the distance, in no particular order.</summary>
        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf.Infinity,
                                              int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, maxDistance, layerMask);
        }

        /// <summary>Moves the capsule between point1 and point2 along the direction; the first hit goes to
        /// hitInfo.</summary>
        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                       out RaycastHit hitInfo, float maxDistance = Mathf.Infinity,
                                       int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_Internal_CapsuleCast(ref point1, ref point2, radius, ref direction, out hitInfo,
                                                      maxDistance, layerMask);
        }

        /// <summary>True when the capsule between point1 and point2, moved along the direction, hits a
        /// collider.</summary>
        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                       float maxDistance = Mathf.Infinity, int layerMask = DefaultRaycastLayers)
        {
            RaycastHit hitInfo;
            return CapsuleCast(point1, point2, radius, direction, out hitInfo, maxDistance, layerMask);
        }

        /// <summary>Moves a sphere along the direction; the first hit goes to hitInfo.</summary>
        public static bool SphereCast(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo,
                                      float maxDistance = Mathf.Infinity, int layerMask = DefaultRaycastLayers)
        {
            return CapsuleCast(origin, origin, radius, direction, out hitInfo, maxDistance, layerMask);
        }

        /// <summary>Moves a sphere along the ray; the first hit goes to hitInfo.</summary>
        public static bool SphereCast(Ray ray, float radius, out RaycastHit hitInfo, float maxDistance = Mathf.Infinity,
                                      int layerMask = DefaultRaycastLayers)
        {
            return SphereCast(ray.origin, radius, ray.direction, out hitInfo, maxDistance, layerMask);
        }

        /// <summary>Every hit of the capsule moved along the direction (shapes it starts in at distance 0).</summary>
        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  float maxDistance = Mathf.Infinity,
                                                  int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, maxDistance, layerMask);
        }

        /// <summary>Every hit of a sphere moved along the ray.</summary>
        public static RaycastHit[] SphereCastAll(Ray ray, float radius, float maxDistance = Mathf.Infinity,
                                                 int layerMask = DefaultRaycastLayers)
        {
            return CapsuleCastAll(ray.origin, ray.origin, radius, ray.direction, maxDistance, layerMask);
        }

        /// <summary>The colliders that overlap the sphere.</summary>
        public static Collider[] OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers)
        {
            return INTERNAL_CALL_OverlapSphere(ref position, radius, layerMask);
        }

        /// <summary>True when any collider overlaps the sphere.</summary>
        public static bool CheckSphere(Vector3 position, float radius, int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_CheckSphere(ref position, radius, layerMask);
        }

        /// <summary>True when any collider overlaps the capsule from start to end.</summary>
        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_CheckCapsule(ref start, ref end, radius, layerMask);
        }

        /// <summary>Stops (or restarts) collisions between the two colliders.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreCollision(Collider collider1, Collider collider2, bool ignore = true);

        /// <summary>Stops (or restarts) collisions between the two layers (0 to 31).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);

        /// <summary>True when the two layers do not collide.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction,
                                                          out RaycastHit hitInfo, float maxDistance, int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_CapsuleCast(ref Vector3 point1, ref Vector3 point2, float radius,
                                                              ref Vector3 direction, out RaycastHit hitInfo,
                                                              float maxDistance, int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_RaycastTest(ref Vector3 origin, ref Vector3 direction,
                                                              float maxDistance, int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction,
                                                            float maxDistance, int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider[] INTERNAL_CALL_OverlapSphere(ref Vector3 position, float radius, int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_CapsuleCastAll(ref Vector3 point1, ref Vector3 point2, float radius,
                                                                ref Vector3 direction, float maxDistance,
                                                                int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_CheckSphere(ref Vector3 position, float radius, int layerMask);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_CheckCapsule(ref Vector3 start, ref Vector3 end, float radius, int layerMask);
    }
}
