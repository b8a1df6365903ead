using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Pushes the Rigidbody of its game object with fixed forces and torques on every fixed
    /// step.</summary>
    public class ConstantForce : Behaviour
    {
        /// <summary>The force in world space.</summary>
        public Vector3 force
        {
            get
            {
                Vector3 value;
                INTERNAL_get_force(out value);
                return value;
            }
            set { INTERNAL_set_force(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_force(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_force(ref Vector3 value);

        /// <summary>The force in the body's local space.</summary>
        public Vector3 relativeForce
        {
            get
            {
                Vector3 value;
                INTERNAL_get_relativeForce(out value);
                return value;
            }
            set { INTERNAL_set_relativeForce(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_relativeForce(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_relativeForce(ref Vector3 value);

        /// <summary>The torque in world space.</summary>
        public Vector3 torque
        {
            get
            {
                Vector3 value;
                INTERNAL_get_torque(out value);
                return value;
            }
            set { INTERNAL_set_torque(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_torque(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_torque(ref Vector3 value);

        /// <summary>The torque in the body's local space.</summary>
        public Vector3 relativeTorque
        {
            get
            {
                Vector3 value;
                INTERNAL_get_relativeTorque(out value);
                return value;
            }
            set { INTERNAL_set_relativeTorque(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_relativeTorque(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_relativeTorque(ref Vector3 value);
    }
}
