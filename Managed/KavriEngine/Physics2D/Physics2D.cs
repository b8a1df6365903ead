using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The global settings of 2D physics, the collisions between layers and the 2D queries: rays, lines
    /// and shape casts give hits in the order met (one per collider); overlaps give colliders ordered by depth. Each
    /// query takes a layer mask and a range of Transform z (depth) the colliders must lie in.</summary>
    public static class Physics2D
    {
        /// <summary>The layer mask of every layer.</summary>
        public const int AllLayers = -1;

        /// <summary>Velocity passes of the solver per step (at least 1).</summary>
        public static extern int velocityIterations
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Position passes of the solver per step (at least 1).</summary>
        public static extern int positionIterations
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The acceleration of every body, in units per second squared; a new non-zero gravity
        /// wakes the sleeping bodies it pulls.</summary>
        public static Vector2 gravity
        {
            get
            {
                Vector2 value;
                INTERNAL_get_gravity(out value);
                return value;
            }
            set { INTERNAL_set_gravity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_gravity(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_gravity(ref Vector2 value);

        /// <summary>Whether queries hit trigger colliders.</summary>
        public static extern bool raycastsHitTriggers
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether queries that start inside a collider hit it.</summary>
        public static extern bool raycastsStartInColliders
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The older name of changeStopsCallbacks; both are one switch.</summary>
        public static extern bool deleteStopsCallbacks
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether changing or destroying a collider in a collision message stops the pair's
        /// further messages.</summary>
        public static extern bool changeStopsCallbacks
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Contacts closing slower than this do not bounce. Kept within 0.0001 and 1000000.</summary>
        public static extern float velocityThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest position correction of a step. Kept within 0.0001 and 1000000.</summary>
        public static extern float maxLinearCorrection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest angle correction of a step, in degrees. Kept within 0.0001 and 1000000.</summary>
        public static extern float maxAngularCorrection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest distance a body may move in a step. Kept within 0.0001 and 1000000.</summary>
        public static extern float maxTranslationSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest angle a body may turn in a step, in degrees. Kept within 0.0001 and 1000000.</summary>
        public static extern float maxRotationSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The skin around polygon and edge shapes (0.0001 to 1).</summary>
        public static extern float minPenetrationForPenalty
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How fast overlaps are resolved. Kept within 0.0001 and 1000000.</summary>
        public static extern float baumgarteScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How fast overlaps are resolved at times of impact. Kept within 0.0001 and 1000000.</summary>
        public static extern float baumgarteTOIScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Seconds a body must rest before it sleeps. Kept within 0.0001 and 1000000.</summary>
        public static extern float timeToSleep
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Bodies slower than this may sleep. Kept within 0.0001 and 1000000.</summary>
        public static extern float linearSleepTolerance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Bodies turning slower than this (degrees per second) may sleep. Kept within 0.0001
        /// and 1000000.</summary>
        public static extern float angularSleepTolerance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Makes the two layers collide or not (layers 0 to 31).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);

        /// <summary>Whether the two layers ignore each other.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);

        /// <summary>Makes the two colliders collide or not, whatever their layers (nothing for null or
        /// for a collider paired with itself).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreCollision(Collider2D collider1, Collider2D collider2, bool ignore = true);

        /// <summary>Whether the two colliders were told to ignore each other (false for null).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreCollision(Collider2D collider1, Collider2D collider2);

        /// <summary>Whether the two colliders touch now (false for null).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsTouching(Collider2D collider1, Collider2D collider2);

        /// <summary>Whether the collider touches a collider on one of the mask's layers.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsTouchingLayers(Collider2D collider, int layerMask = AllLayers);

        /// <summary>Every layer but "Ignore Raycast".</summary>
        public const int DefaultRaycastLayers = ~IgnoreRaycastLayer;

        /// <summary>The layer mask of the "Ignore Raycast" layer.</summary>
        public const int IgnoreRaycastLayer = 1 << 2;

        /// <summary>The first collider met by the line from <paramref name="start"/> to <paramref name="end"/>; a
        /// hit whose collider is null when none.</summary>
        public static RaycastHit2D Linecast(Vector2 start, Vector2 end, int layerMask = DefaultRaycastLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_Linecast(ref start, ref end, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Linecast(ref Vector2 start, ref Vector2 end, int layerMask,
            float minDepth, float maxDepth,
            out RaycastHit2D hit);

        /// <summary>Every collider met by the line from <paramref name="start"/> to <paramref name="end"/>, nearest
        /// first.</summary>
        public static RaycastHit2D[] LinecastAll(Vector2 start, Vector2 end, int layerMask = DefaultRaycastLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_LinecastAll(ref start, ref end, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_LinecastAll(ref Vector2 start, ref Vector2 end, int layerMask,
            float minDepth,
            float maxDepth);

        /// <summary>The nearest colliders met by the line from <paramref name="start"/> to <paramref name="end"/>,
        /// written into <paramref name="results"/>; returns how many.
        /// </summary>
        public static int LinecastNonAlloc(Vector2 start, Vector2 end, RaycastHit2D[] results,
            int layerMask = DefaultRaycastLayers, float minDepth = float.NegativeInfinity,
                float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_LinecastNonAlloc(ref start, ref end, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_LinecastNonAlloc(ref Vector2 start, ref Vector2 end, RaycastHit2D[] results,
            int layerMask,
            float minDepth, float maxDepth);

        /// <summary>The first collider met by the ray from <paramref name="origin"/> along <paramref
        /// name="direction"/> over <paramref name="distance"/>; a hit whose collider is null when none.</summary>
        public static RaycastHit2D Raycast(Vector2 origin, Vector2 direction,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, distance, layerMask, minDepth, maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_Raycast(ref Vector2 origin, ref Vector2 direction, float distance,
            int layerMask, float minDepth, float maxDepth,
            out RaycastHit2D hit);

        /// <summary>Every collider met by the ray from <paramref name="origin"/> along <paramref name="direction"/>
        /// over <paramref name="distance"/>, nearest first.</summary>
        public static RaycastHit2D[] RaycastAll(Vector2 origin, Vector2 direction,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_RaycastAll(ref Vector2 origin, ref Vector2 direction,
            float distance, int layerMask, float minDepth,
            float maxDepth);

        /// <summary>The nearest colliders met by the ray from <paramref name="origin"/> along <paramref
        /// name="direction"/> over <paramref name="distance"/>, written into <paramref name="results"/>; returns how
        /// many.
        /// </summary>
        public static int RaycastNonAlloc(Vector2 origin, Vector2 direction, RaycastHit2D[] results,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_RaycastNonAlloc(ref origin, ref direction, distance, results, layerMask, minDepth,
                maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_RaycastNonAlloc(ref Vector2 origin, ref Vector2 direction, float distance,
            RaycastHit2D[] results, int layerMask,
            float minDepth, float maxDepth);

        /// <summary>The first collider met by a circle of <paramref name="radius"/> swept from <paramref
        /// name="origin"/> along <paramref name="direction"/>; a hit whose collider is null when none.</summary>
        public static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_CircleCast(ref origin, radius, ref direction, distance, layerMask, minDepth,
                maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_CircleCast(ref Vector2 origin, float radius, ref Vector2 direction,
            float distance, int layerMask, float minDepth, float maxDepth,
            out RaycastHit2D hit);

        /// <summary>Every collider met by a circle of <paramref name="radius"/> swept from <paramref name="origin"/>
        /// along <paramref name="direction"/>, nearest first.</summary>
        public static RaycastHit2D[] CircleCastAll(Vector2 origin, float radius, Vector2 direction,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_CircleCastAll(ref origin, radius, ref direction, distance, layerMask, minDepth,
                maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_CircleCastAll(ref Vector2 origin, float radius,
            ref Vector2 direction, float distance, int layerMask, float minDepth,
            float maxDepth);

        /// <summary>The nearest colliders met by a circle of <paramref name="radius"/> swept from <paramref
        /// name="origin"/> along <paramref name="direction"/>, written into <paramref name="results"/>; returns how
        /// many.
        /// </summary>
        public static int CircleCastNonAlloc(Vector2 origin, float radius, Vector2 direction, RaycastHit2D[] results,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_CircleCastNonAlloc(ref origin, radius, ref direction, distance, results, layerMask,
                minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_CircleCastNonAlloc(ref Vector2 origin, float radius, ref Vector2 direction,
            float distance, RaycastHit2D[] results, int layerMask,
            float minDepth, float maxDepth);

        /// <summary>The first collider met by a box of <paramref name="size"/> turned by <paramref name="angle"/>
        /// degrees swept from <paramref name="origin"/> along <paramref name="direction"/>; a hit whose collider is
        /// null when none.</summary>
        public static RaycastHit2D BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_BoxCast(ref origin, ref size, angle, ref direction, distance, layerMask, minDepth,
                maxDepth, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_BoxCast(ref Vector2 origin, ref Vector2 size, float angle,
            ref Vector2 direction, float distance, int layerMask, float minDepth, float maxDepth,
            out RaycastHit2D hit);

        /// <summary>Every collider met by a box of <paramref name="size"/> turned by <paramref name="angle"/>
        /// degrees swept from <paramref name="origin"/> along <paramref name="direction"/>, nearest first.</summary>
        public static RaycastHit2D[] BoxCastAll(Vector2 origin, Vector2 size, float angle, Vector2 direction,
            float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_BoxCastAll(ref origin, ref size, angle, ref direction, distance, layerMask,
                minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_BoxCastAll(ref Vector2 origin, ref Vector2 size, float angle,
            ref Vector2 direction, float distance, int layerMask, float minDepth,
            float maxDepth);

        /// <summary>The nearest colliders met by a box of <paramref name="size"/> turned by <paramref name="angle"/>
        /// degrees swept from <paramref name="origin"/> along <paramref name="direction"/>, written into <paramref
        /// name="results"/>; returns how many.
        /// </summary>
        public static int BoxCastNonAlloc(Vector2 origin, Vector2 size, float angle, Vector2 direction,
            RaycastHit2D[] results, float distance = float.PositiveInfinity, int layerMask = DefaultRaycastLayers,
                float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_BoxCastNonAlloc(ref origin, ref size, angle, ref direction, distance, results,
                layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_BoxCastNonAlloc(ref Vector2 origin, ref Vector2 size, float angle,
            ref Vector2 direction, float distance, RaycastHit2D[] results, int layerMask,
            float minDepth, float maxDepth);

        /// <summary>The first 2D collider a 3D ray meets where it crosses the collider's plane (mouse picking); a hit
        /// whose collider is null when none.</summary>
        public static RaycastHit2D GetRayIntersection(Ray ray, float distance = float.PositiveInfinity,
                                                      int layerMask = DefaultRaycastLayers)
        {
            RaycastHit2D hit;
            INTERNAL_CALL_Internal_GetRayIntersection(ref ray, distance, layerMask, out hit);
            return hit;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetRayIntersection(ref Ray ray, float distance, int layerMask,
                                                                      out RaycastHit2D hit);

        /// <summary>Every 2D collider a 3D ray meets, in the order it meets their planes.</summary>
        public static RaycastHit2D[] GetRayIntersectionAll(Ray ray, float distance = float.PositiveInfinity,
                                                           int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_GetRayIntersectionAll(ref ray, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit2D[] INTERNAL_CALL_GetRayIntersectionAll(ref Ray ray, float distance, int layerMask);

        /// <summary>The first 2D colliders a 3D ray meets, written into <paramref name="results"/>; returns how
        /// many.</summary>
        public static int GetRayIntersectionNonAlloc(Ray ray, RaycastHit2D[] results,
                                                     float distance = float.PositiveInfinity,
                                                     int layerMask = DefaultRaycastLayers)
        {
            return INTERNAL_CALL_GetRayIntersectionNonAlloc(ref ray, results, distance, layerMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_GetRayIntersectionNonAlloc(ref Ray ray, RaycastHit2D[] results, float distance,
                                                                   int layerMask);

        /// <summary>The collider of smallest depth overlapping the point, or null.</summary>
        public static Collider2D OverlapPoint(Vector2 point, int layerMask = AllLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapPoint(ref point, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D INTERNAL_CALL_OverlapPoint(ref Vector2 point, int layerMask, float minDepth,
            float maxDepth);

        /// <summary>Every collider overlapping the point, by depth.</summary>
        public static Collider2D[] OverlapPointAll(Vector2 point, int layerMask = AllLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapPointAll(ref point, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D[] INTERNAL_CALL_OverlapPointAll(ref Vector2 point, int layerMask, float minDepth,
            float maxDepth);

        /// <summary>The colliders overlapping the point, by depth, written into <paramref name="results"/>; returns how
        /// many.</summary>
        public static int OverlapPointNonAlloc(Vector2 point, Collider2D[] results, int layerMask = AllLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapPointNonAlloc(ref point, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_OverlapPointNonAlloc(ref Vector2 point, Collider2D[] results, int layerMask,
            float minDepth,
            float maxDepth);

        /// <summary>The collider of smallest depth overlapping the circle of <paramref name="radius"/> around
        /// <paramref name="point"/>, or null.</summary>
        public static Collider2D OverlapCircle(Vector2 point, float radius, int layerMask = AllLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapCircle(ref point, radius, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D INTERNAL_CALL_OverlapCircle(ref Vector2 point, float radius, int layerMask,
            float minDepth, float maxDepth);

        /// <summary>Every collider overlapping the circle of <paramref name="radius"/> around <paramref
        /// name="point"/>, by depth.</summary>
        public static Collider2D[] OverlapCircleAll(Vector2 point, float radius, int layerMask = AllLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapCircleAll(ref point, radius, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D[] INTERNAL_CALL_OverlapCircleAll(ref Vector2 point, float radius, int layerMask,
            float minDepth, float maxDepth);

        /// <summary>The colliders overlapping the circle of <paramref name="radius"/> around <paramref
        /// name="point"/>, by depth, written into <paramref name="results"/>; returns how
        /// many.</summary>
        public static int OverlapCircleNonAlloc(Vector2 point, float radius, Collider2D[] results,
            int layerMask = AllLayers, float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapCircleNonAlloc(ref point, radius, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_OverlapCircleNonAlloc(ref Vector2 point, float radius, Collider2D[] results,
            int layerMask, float minDepth,
            float maxDepth);

        /// <summary>The collider of smallest depth overlapping the rectangle with corners <paramref name="pointA"/>
        /// and <paramref name="pointB"/>, or null.</summary>
        public static Collider2D OverlapArea(Vector2 pointA, Vector2 pointB, int layerMask = AllLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapArea(ref pointA, ref pointB, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D INTERNAL_CALL_OverlapArea(ref Vector2 pointA, ref Vector2 pointB, int layerMask,
            float minDepth, float maxDepth);

        /// <summary>Every collider overlapping the rectangle with corners <paramref name="pointA"/> and <paramref
        /// name="pointB"/>, by depth.</summary>
        public static Collider2D[] OverlapAreaAll(Vector2 pointA, Vector2 pointB, int layerMask = AllLayers,
            float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapAreaAll(ref pointA, ref pointB, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider2D[] INTERNAL_CALL_OverlapAreaAll(ref Vector2 pointA, ref Vector2 pointB,
            int layerMask, float minDepth, float maxDepth);

        /// <summary>The colliders overlapping the rectangle with corners <paramref name="pointA"/> and <paramref
        /// name="pointB"/>, by depth, written into <paramref name="results"/>; returns how
        /// many.</summary>
        public static int OverlapAreaNonAlloc(Vector2 pointA, Vector2 pointB, Collider2D[] results,
            int layerMask = AllLayers, float minDepth = float.NegativeInfinity, float maxDepth = float.PositiveInfinity)
        {
            return INTERNAL_CALL_OverlapAreaNonAlloc(ref pointA, ref pointB, results, layerMask, minDepth, maxDepth);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_OverlapAreaNonAlloc(ref Vector2 pointA, ref Vector2 pointB,
            Collider2D[] results, int layerMask, float minDepth,
            float maxDepth);
    }
}
