using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Moves its game object as an upright capsule that slides along walls, climbs steps
    /// and stays off slopes steeper than its limit, only when told to move.</summary>
    public sealed class CharacterController : Collider
    {
        /// <summary>Moves by the motion (world space); where it touched something.</summary>
        public CollisionFlags Move(Vector3 motion) { return INTERNAL_CALL_Move(this, ref motion); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern CollisionFlags INTERNAL_CALL_Move(CharacterController self, ref Vector3 motion);

        /// <summary>Moves at the speed (metres per second, y ignored) with gravity over this
        /// frame; whether the controller stands on something afterwards.</summary>
        public bool SimpleMove(Vector3 speed) { return INTERNAL_CALL_SimpleMove(this, ref speed); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_SimpleMove(CharacterController self, ref Vector3 speed);

        /// <summary>Whether the last move ended standing on something.</summary>
        public extern bool isGrounded
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The speed of the last move.</summary>
        public Vector3 velocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector3 value);

        /// <summary>Where the last move touched something.</summary>
        public extern CollisionFlags collisionFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The capsule's radius.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The capsule's height, caps included.</summary>
        public extern float height
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The capsule's centre in the object's local space.</summary>
        public Vector3 center
        {
            get
            {
                Vector3 value;
                INTERNAL_get_center(out value);
                return value;
            }
            set {
                INTERNAL_set_center(ref value);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector3 value);

        /// <summary>The steepest slope (degrees) the controller walks up.</summary>
        public extern float slopeLimit
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The highest step the controller climbs.</summary>
        public extern float stepOffset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether rigid bodies and other controllers collide with this one.</summary>
        public extern bool detectCollisions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
