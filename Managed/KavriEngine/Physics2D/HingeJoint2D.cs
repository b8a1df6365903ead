using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Lets the body turn about the anchor, with an optional motor and angle limits.</summary>
    public sealed class HingeJoint2D : AnchoredJoint2D
    {
        /// <summary>Whether the motor turns the joint.</summary>
        public extern bool useMotor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the angle limits hold.</summary>
        public extern bool useLimits
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The motor: speed in degrees a second and the most torque it uses; setting it switches it
        /// on.</summary>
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

        /// <summary>The angle limits in degrees; setting them switches them on.</summary>
        public JointAngleLimits2D limits
        {
            get
            {
                JointAngleLimits2D value;
                INTERNAL_get_limits(out value);
                return value;
            }
            set { INTERNAL_set_limits(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_limits(out JointAngleLimits2D value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_limits(ref JointAngleLimits2D value);

        /// <summary>Where the joint stands against its limits.</summary>
        public extern JointLimitState2D limitState
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The rest angle between the bodies, in degrees.</summary>
        public extern float referenceAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The joint's angle from its rest angle, in degrees.</summary>
        public extern float jointAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The joint's turning speed in degrees a second.</summary>
        public extern float jointSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The force the joint applied in the last step, for a step of timeStep seconds (zero without a joint
        /// or for a step below 0.0001).</summary>
        public Vector2 GetReactionForce(float timeStep)
        {
            Vector2 value;
            HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce(this, timeStep, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce(
            HingeJoint2D self, float timeStep, out Vector2 value);

        /// <summary>The torque the joint applied in the last step, for a step of timeStep seconds.</summary>
        public float GetReactionTorque(float timeStep) { return INTERNAL_CALL_GetReactionTorque(this, timeStep); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetReactionTorque(HingeJoint2D self, float timeStep);

        /// <summary>The torque the motor applied in the last step, for a step of timeStep seconds.</summary>
        public float GetMotorTorque(float timeStep) { return INTERNAL_CALL_GetMotorTorque(this, timeStep); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetMotorTorque(HingeJoint2D self, float timeStep);
    }
}
