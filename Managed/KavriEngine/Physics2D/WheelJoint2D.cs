using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A wheel on a spring suspension along an axis, with an optional motor; it needs a connected
    /// body.</summary>
    public sealed class WheelJoint2D : AnchoredJoint2D
    {
        /// <summary>The suspension: damping ratio, frequency and axis angle.</summary>
        public JointSuspension2D suspension
        {
            get
            {
                JointSuspension2D value;
                INTERNAL_get_suspension(out value);
                return value;
            }
            set { INTERNAL_set_suspension(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_suspension(out JointSuspension2D value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_suspension(ref JointSuspension2D value);

        /// <summary>Whether the motor turns the wheel.</summary>
        public extern bool useMotor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The motor; setting it switches it on.</summary>
        public JointMotor2D motor
        {
            get
            {
                JointMotor2D value;
                INTERNAL_get_motor(out value);
                return value;
            }
            set { INTERNAL_set_motor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_motor(out JointMotor2D value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_motor(ref JointMotor2D value);

        /// <summary>How far the suspension has moved along its axis.</summary>
        public extern float jointTranslation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The wheel's turning speed in degrees a second.</summary>
        public extern float jointSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The torque the motor applied in the last step, for a step of timeStep seconds.</summary>
        public float GetMotorTorque(float timeStep) { return INTERNAL_CALL_GetMotorTorque(this, timeStep); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetMotorTorque(WheelJoint2D self, float timeStep);
    }
}
