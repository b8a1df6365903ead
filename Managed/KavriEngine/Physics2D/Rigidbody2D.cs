using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Puts a game object under 2D physics: its 2D colliders and those of children without a
    /// body of their own move with it. Angles are degrees, angular velocities degrees per second; without
    /// a body (an inactive game object) the setters do nothing and the getters answer neutral values.</summary>
    public sealed class Rigidbody2D : Component
    {
        /// <summary>The body's position; setting it teleports the body.</summary>
        public Vector2 position
        {
            get
            {
                Vector2 value;
                INTERNAL_get_position(out value);
                return value;
            }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector2 value);

        /// <summary>The body's angle in degrees; setting it turns the body at once.</summary>
        public extern float rotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Moves the body to the position in the coming physics step, as if by velocity, so that it
        /// pushes what is in its way; its own velocity is back after the step.</summary>
        public void MovePosition(Vector2 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MovePosition(Rigidbody2D self, ref Vector2 position);

        /// <summary>Turns the body to the angle (degrees) in the coming physics step, the shorter way
        /// round; its own angular velocity is back after the step.</summary>
        public void MoveRotation(float angle)
        {
            INTERNAL_CALL_MoveRotation(this, angle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MoveRotation(Rigidbody2D self, float angle);

        /// <summary>The linear velocity in world space.</summary>
        public Vector2 velocity
        {
            get
            {
                Vector2 value;
                INTERNAL_get_velocity(out value);
                return value;
            }
            set { INTERNAL_set_velocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_velocity(ref Vector2 value);

        /// <summary>The angular velocity in degrees per second.</summary>
        public extern float angularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The mass, kept within 0.0001 and 1000000; the shapes give only its distribution.</summary>
        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The centre of mass in the body's space; a value set overrides the shapes' centre.</summary>
        public Vector2 centerOfMass
        {
            get
            {
                Vector2 value;
                INTERNAL_get_centerOfMass(out value);
                return value;
            }
            set { INTERNAL_set_centerOfMass(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_centerOfMass(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_centerOfMass(ref Vector2 value);

        /// <summary>The centre of mass in world space.</summary>
        public Vector2 worldCenterOfMass
        {
            get
            {
                Vector2 value;
                INTERNAL_get_worldCenterOfMass(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldCenterOfMass(out Vector2 value);

        /// <summary>The rotational inertia about the centre of mass; a value set overrides the shapes'.</summary>
        public extern float inertia
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The linear damping (0 or more).</summary>
        public extern float drag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The angular damping (0 or more).</summary>
        public extern float angularDrag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much of the global 2D gravity pulls the body.</summary>
        public extern float gravityScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether only scripts move the body; a body made kinematic stops.</summary>
        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body never turns.</summary>
        public extern bool fixedAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body sleeps.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsSleeping();

        /// <summary>Whether the body is awake (also without a body).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsAwake();

        /// <summary>Puts the body to sleep.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Sleep();

        /// <summary>Wakes the body.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void WakeUp();

        /// <summary>Whether the body takes part in the simulation (a new body does).</summary>
        public extern bool simulated
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the transform moves between physics steps.</summary>
        public extern RigidbodyInterpolation2D interpolation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>When the body may sleep; never sleeping wakes it.</summary>
        public extern RigidbodySleepMode2D sleepMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the body finds its collisions.</summary>
        public extern CollisionDetectionMode2D collisionDetectionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Adds a force in world space at the centre of mass (a dynamic body only, which it wakes).</summary>
        public void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D.Force)
        {
            INTERNAL_CALL_AddForce(this, ref force, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForce(Rigidbody2D self, ref Vector2 force, ForceMode2D mode);

        /// <summary>Adds a force in the body's own space at the centre of mass.</summary>
        public void AddRelativeForce(Vector2 relativeForce, ForceMode2D mode = ForceMode2D.Force)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref relativeForce, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddRelativeForce(Rigidbody2D self, ref Vector2 relativeForce,
                                                          ForceMode2D mode);

        /// <summary>Adds a force at a world position, which turns the body too.</summary>
        public void AddForceAtPosition(Vector2 force, Vector2 position, ForceMode2D mode = ForceMode2D.Force)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForceAtPosition(Rigidbody2D self, ref Vector2 force, ref Vector2 position,
                                                            ForceMode2D mode);

        /// <summary>Adds a torque (or, as an impulse, an angular impulse), passed to the body unchanged.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void AddTorque(float torque, ForceMode2D mode = ForceMode2D.Force);

        /// <summary>The world point in the body's space.</summary>
        public Vector2 GetPoint(Vector2 point)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(this, ref point, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint(
            Rigidbody2D self, ref Vector2 point, out Vector2 result);

        /// <summary>The body-space point in world space.</summary>
        public Vector2 GetRelativePoint(Vector2 relativePoint)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(this, ref relativePoint, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint(
            Rigidbody2D self, ref Vector2 relativePoint, out Vector2 result);

        /// <summary>The world direction in the body's space.</summary>
        public Vector2 GetVector(Vector2 vector)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(this, ref vector, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector(
            Rigidbody2D self, ref Vector2 vector, out Vector2 result);

        /// <summary>The body-space direction in world space.</summary>
        public Vector2 GetRelativeVector(Vector2 relativeVector)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(this, ref relativeVector, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector(
            Rigidbody2D self, ref Vector2 relativeVector, out Vector2 result);

        /// <summary>The velocity of the world point as it moves with the body.</summary>
        public Vector2 GetPointVelocity(Vector2 point)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(this, ref point, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity(
            Rigidbody2D self, ref Vector2 point, out Vector2 result);

        /// <summary>The velocity of the body-space point as it moves with the body.</summary>
        public Vector2 GetRelativePointVelocity(Vector2 relativePoint)
        {
            Vector2 result;
            INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(this, ref relativePoint, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity(
            Rigidbody2D self, ref Vector2 relativePoint, out Vector2 result);
    }
}
