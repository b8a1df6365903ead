using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The 2D queries: rays, lines and shape casts give hits in the order met (one per collider); overlaps
    /// give colliders ordered by depth. Each takes a layer mask and a range of Transform z (depth) the colliders must
    /// lie in.</summary>
    public static partial class Physics2D
    {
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
