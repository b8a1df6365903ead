using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The global settings of 2D physics and the collisions between layers.</summary>
    public static partial class Physics2D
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
    }
}
