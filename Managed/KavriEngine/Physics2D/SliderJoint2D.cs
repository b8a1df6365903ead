using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Lets the body slide along an axis at a fixed angle, with an optional motor and translation
    /// limits.</summary>
    public sealed class SliderJoint2D : AnchoredJoint2D
    {
        /// <summary>The axis' angle in degrees from the body's x axis.</summary>
        public extern float angle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the motor drives the joint.</summary>
        public extern bool useMotor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the translation limits hold.</summary>
        public extern bool useLimits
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

        /// <summary>The translation limits; setting them switches them on.</summary>
        public JointTranslationLimits2D limits
        {
            get
            {
                JointTranslationLimits2D value;
                INTERNAL_get_limits(out value);
                return value;
            }
            set { INTERNAL_set_limits(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_limits(out JointTranslationLimits2D value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_limits(ref JointTranslationLimits2D value);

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

        /// <summary>How far the joint has slid along its axis.</summary>
        public extern float jointTranslation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The joint's sliding speed.</summary>
        public extern float jointSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The force the motor applied in the last step, for a step of timeStep seconds.</summary>
        public float GetMotorForce(float timeStep) { return INTERNAL_CALL_GetMotorForce(this, timeStep); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetMotorForce(SliderJoint2D self, float timeStep);
    }
}
