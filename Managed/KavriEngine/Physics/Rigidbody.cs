using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Puts a game object under physical simulation: its colliders and those of children
    /// without a body of their own move with it.</summary>
    public sealed class Rigidbody : Component
    {
        /// <summary>The linear velocity in world space (setting it wakes the body).</summary>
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_velocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_velocity(ref Vector3 value);

        /// <summary>The angular velocity in radians per second (setting it wakes the body).</summary>
        public Vector3 angularVelocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_angularVelocity(out value);
                return value;
            }
            set { INTERNAL_set_angularVelocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularVelocity(ref Vector3 value);

        /// <summary>The linear damping.</summary>
        public extern float drag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The angular damping.</summary>
        public extern float angularDrag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The mass, kept between 1e-7 and 1e9.</summary>
        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Gives the body the mass its colliders have at the density.</summary>
        public void SetDensity(float density)
        {
            INTERNAL_CALL_SetDensity(this, density);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetDensity(Rigidbody self, float density);

        /// <summary>Whether gravity acts on the body.</summary>
        public extern bool useGravity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest speed the body leaves an overlap with.</summary>
        public extern float maxDepenetrationVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body is moved only by its transform and scripts.</summary>
        public extern bool isKinematic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body may not turn at all.</summary>
        public extern bool freezeRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The axes the body may not move along or turn about.</summary>
        public extern RigidbodyConstraints constraints
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How the body looks for collisions.</summary>
        public extern CollisionDetectionMode collisionDetectionMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Adds a force in world space.</summary>
        public void AddForce(Vector3 force, ForceMode mode = ForceMode.Force)
        {
            INTERNAL_CALL_AddForce(this, ref force, mode);
        }

        /// <summary>Adds a force in world space.</summary>
        public void AddForce(float x, float y, float z, ForceMode mode = ForceMode.Force)
        {
            AddForce(new Vector3(x, y, z), mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForce(Rigidbody self, ref Vector3 force, ForceMode mode);

        /// <summary>Adds a force in the body's own space.</summary>
        public void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode.Force)
        {
            INTERNAL_CALL_AddRelativeForce(this, ref force, mode);
        }

        /// <summary>Adds a force in the body's own space.</summary>
        public void AddRelativeForce(float x, float y, float z, ForceMode mode = ForceMode.Force)
        {
            AddRelativeForce(new Vector3(x, y, z), mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddRelativeForce(Rigidbody self, ref Vector3 force, ForceMode mode);

        /// <summary>Adds a torque in world space.</summary>
        public void AddTorque(Vector3 force, ForceMode mode = ForceMode.Force)
        {
            INTERNAL_CALL_AddTorque(this, ref force, mode);
        }

        /// <summary>Adds a torque in world space.</summary>
        public void AddTorque(float x, float y, float z, ForceMode mode = ForceMode.Force)
        {
            AddTorque(new Vector3(x, y, z), mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddTorque(Rigidbody self, ref Vector3 force, ForceMode mode);

        /// <summary>Adds a torque in the body's own space.</summary>
        public void AddRelativeTorque(Vector3 force, ForceMode mode = ForceMode.Force)
        {
            INTERNAL_CALL_AddRelativeTorque(this, ref force, mode);
        }

        /// <summary>Adds a torque in the body's own space.</summary>
        public void AddRelativeTorque(float x, float y, float z, ForceMode mode = ForceMode.Force)
        {
            AddRelativeTorque(new Vector3(x, y, z), mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddRelativeTorque(Rigidbody self, ref Vector3 force, ForceMode mode);

        /// <summary>Adds a force at a world position, turning the body too.</summary>
        public void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode.Force)
        {
            INTERNAL_CALL_AddForceAtPosition(this, ref force, ref position, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddForceAtPosition(Rigidbody self, ref Vector3 force, ref Vector3 position,
                                                            ForceMode mode);

        /// <summary>Pushes the body away from an explosion: the force acts at the closest point of the
        /// body's bounds and falls off to nothing at the radius (a radius of 0 gives the full force at any
        /// distance); the upwards modifier lowers the explosion's centre so that the push tilts
        /// upwards.</summary>
        public void AddExplosionForce(float explosionForce, Vector3 explosionPosition, float explosionRadius,
                                      float upwardsModifier = 0.0f, ForceMode mode = ForceMode.Force)
        {
            INTERNAL_CALL_AddExplosionForce(this, explosionForce, ref explosionPosition, explosionRadius,
                                            upwardsModifier, mode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddExplosionForce(Rigidbody self, float explosionForce,
                                                           ref Vector3 explosionPosition, float explosionRadius,
                                                           float upwardsModifier, ForceMode mode);

        /// <summary>The closest point of the body's colliders' bounds to the position (the centre of mass
        /// for a body without colliders).</summary>
        public Vector3 ClosestPointOnBounds(Vector3 position)
        {
            return INTERNAL_CALL_ClosestPointOnBounds(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_ClosestPointOnBounds(Rigidbody self, ref Vector3 position);

        /// <summary>The velocity of the point at the body's position plus the offset (the offset is in
        /// world axes, not turned with the body).</summary>
        public Vector3 GetRelativePointVelocity(Vector3 relativePoint)
        {
            return INTERNAL_CALL_GetRelativePointVelocity(this, ref relativePoint);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_GetRelativePointVelocity(Rigidbody self, ref Vector3 relativePoint);

        /// <summary>The velocity of a world point moving with the body.</summary>
        public Vector3 GetPointVelocity(Vector3 worldPoint)
        {
            return INTERNAL_CALL_GetPointVelocity(this, ref worldPoint);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Vector3 INTERNAL_CALL_GetPointVelocity(Rigidbody self, ref Vector3 worldPoint);

        /// <summary>The centre of mass in the body's space (setting it stops its automatic computation).</summary>
        public Vector3 centerOfMass
        {
            get
            {
                Vector3 value;
                INTERNAL_get_centerOfMass(out value);
                return value;
            }
            set { INTERNAL_set_centerOfMass(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_centerOfMass(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_centerOfMass(ref Vector3 value);

        /// <summary>The centre of mass in world space.</summary>
        public Vector3 worldCenterOfMass
        {
            get
            {
                Vector3 value;
                INTERNAL_get_worldCenterOfMass(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_worldCenterOfMass(out Vector3 value);

        /// <summary>The rotation of the inertia tensor's principal axes.</summary>
        public Quaternion inertiaTensorRotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_inertiaTensorRotation(out value);
                return value;
            }
            set { INTERNAL_set_inertiaTensorRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_inertiaTensorRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_inertiaTensorRotation(ref Quaternion value);

        /// <summary>The inertia about the principal axes (each component greater than zero).</summary>
        public Vector3 inertiaTensor
        {
            get
            {
                Vector3 value;
                INTERNAL_get_inertiaTensor(out value);
                return value;
            }
            set { INTERNAL_set_inertiaTensor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_inertiaTensor(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_inertiaTensor(ref Vector3 value);

        /// <summary>Whether the body's colliders make contacts.</summary>
        public extern bool detectCollisions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Has no effect: reads false.</summary>
        public extern bool useConeFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The body's position (setting it teleports the body).</summary>
        public Vector3 position
        {
            get
            {
                Vector3 value;
                INTERNAL_get_position(out value);
                return value;
            }
            set { INTERNAL_set_position(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_position(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_position(ref Vector3 value);

        /// <summary>The body's rotation (setting it teleports the body).</summary>
        public Quaternion rotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_rotation(out value);
                return value;
            }
            set { INTERNAL_set_rotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rotation(ref Quaternion value);

        /// <summary>Moves the body towards the position (kinematic bodies by the next step).</summary>
        public void MovePosition(Vector3 position)
        {
            INTERNAL_CALL_MovePosition(this, ref position);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MovePosition(Rigidbody self, ref Vector3 position);

        /// <summary>Turns the body towards the rotation (kinematic bodies by the next step).</summary>
        public void MoveRotation(Quaternion rotation)
        {
            INTERNAL_CALL_MoveRotation(this, ref rotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MoveRotation(Rigidbody self, ref Quaternion rotation);

        /// <summary>How the transform moves between physics steps.</summary>
        public extern RigidbodyInterpolation interpolation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Puts the body to sleep until something wakes it.</summary>
        public void Sleep()
        {
            INTERNAL_CALL_Sleep(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Sleep(Rigidbody self);

        /// <summary>Whether the body sleeps.</summary>
        public bool IsSleeping()
        {
            return INTERNAL_CALL_IsSleeping(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsSleeping(Rigidbody self);

        /// <summary>Wakes the body.</summary>
        public void WakeUp()
        {
            INTERNAL_CALL_WakeUp(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_WakeUp(Rigidbody self);

        /// <summary>The solver iterations the body asks for.</summary>
        public extern int solverIterationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Has no effect: reads 0.</summary>
        public extern float sleepVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Has no effect: reads 0.</summary>
        public extern float sleepAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The energy below which the body falls asleep.</summary>
        public extern float sleepThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The largest angular speed the body keeps.</summary>
        public extern float maxAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        /// <summary>Moves the body's colliders along the direction (nothing moves) and gives the first
        /// collider they would hit of the layers the body's layer collides with.</summary>
        public bool SweepTest(Vector3 direction, out RaycastHit hitInfo, float maxDistance = Mathf.Infinity)
        {
            return INTERNAL_CALL_SweepTest(this, ref direction, out hitInfo, maxDistance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_SweepTest(Rigidbody self, ref Vector3 direction, out RaycastHit hitInfo,
                                                   float maxDistance);

        /// <summary>Every collider the body's colliders would hit moving along the direction.</summary>
        public RaycastHit[] SweepTestAll(Vector3 direction, float maxDistance = Mathf.Infinity)
        {
            return INTERNAL_CALL_SweepTestAll(this, ref direction, maxDistance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern RaycastHit[] INTERNAL_CALL_SweepTestAll(Rigidbody self, ref Vector3 direction, float maxDistance);
    }
}
