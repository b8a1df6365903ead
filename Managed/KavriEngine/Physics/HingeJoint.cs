using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Lets its body turn about one axis through the anchor, with an optional limit and a motor or a
    /// spring.</summary>
    public sealed class HingeJoint : Joint
    {
        /// <summary>The motor that turns the hinge (used while useMotor is on).</summary>
        public JointMotor motor
        {
            get
            {
                JointMotor value;
                INTERNAL_get_motor(out value);
                return value;
            }
            set { INTERNAL_set_motor(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_motor(out JointMotor value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_motor(ref JointMotor value);

        /// <summary>The hinge's angle limits (used while useLimits is on).</summary>
        public JointLimits limits
        {
            get
            {
                JointLimits value;
                INTERNAL_get_limits(out value);
                return value;
            }
            set { INTERNAL_set_limits(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_limits(out JointLimits value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_limits(ref JointLimits value);

        /// <summary>The spring towards a target angle (used while useSpring is on).</summary>
        public JointSpring spring
        {
            get
            {
                JointSpring value;
                INTERNAL_get_spring(out value);
                return value;
            }
            set { INTERNAL_set_spring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_spring(out JointSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_spring(ref JointSpring value);

        /// <summary>Whether the motor drives the hinge.</summary>
        public extern bool useMotor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the limits hold the hinge.</summary>
        public extern bool useLimits
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the spring pulls the hinge.</summary>
        public extern bool useSpring
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The hinge's turning rate in degrees per second.</summary>
        public extern float velocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The hinge's angle in degrees.</summary>
        public extern float angle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
