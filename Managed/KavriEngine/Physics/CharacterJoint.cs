using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The ball-and-socket joint of ragdolls: its body twists about the axis between two limits and swings
    /// away from it within two more.</summary>
    public sealed class CharacterJoint : Joint
    {
        /// <summary>The axis the first swing limit turns about, in the object's local space.</summary>
        public Vector3 swingAxis
        {
            get
            {
                Vector3 value;
                INTERNAL_get_swingAxis(out value);
                return value;
            }
            set { INTERNAL_set_swingAxis(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swingAxis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swingAxis(ref Vector3 value);

        /// <summary>The spring that softens the twist limits.</summary>
        public SoftJointLimitSpring twistLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_twistLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_twistLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_twistLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_twistLimitSpring(ref SoftJointLimitSpring value);

        /// <summary>The spring that softens the swing limits.</summary>
        public SoftJointLimitSpring swingLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_swingLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_swingLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swingLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swingLimitSpring(ref SoftJointLimitSpring value);

        /// <summary>The lowest twist angle (degrees).</summary>
        public SoftJointLimit lowTwistLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_lowTwistLimit(out value);
                return value;
            }
            set { INTERNAL_set_lowTwistLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lowTwistLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_lowTwistLimit(ref SoftJointLimit value);

        /// <summary>The highest twist angle (degrees).</summary>
        public SoftJointLimit highTwistLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_highTwistLimit(out value);
                return value;
            }
            set { INTERNAL_set_highTwistLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_highTwistLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_highTwistLimit(ref SoftJointLimit value);

        /// <summary>The swing limit about the swing axis (degrees; 0 locks it).</summary>
        public SoftJointLimit swing1Limit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_swing1Limit(out value);
                return value;
            }
            set { INTERNAL_set_swing1Limit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swing1Limit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swing1Limit(ref SoftJointLimit value);

        /// <summary>The swing limit about the axis perpendicular to the joint and swing axes (degrees; 0 locks
        /// it).</summary>
        public SoftJointLimit swing2Limit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_swing2Limit(out value);
                return value;
            }
            set { INTERNAL_set_swing2Limit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_swing2Limit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_swing2Limit(ref SoftJointLimit value);

        /// <summary>Whether bodies that drift too far apart are put back.</summary>
        public extern bool enableProjection
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance beyond which projection puts the bodies back.</summary>
        public extern float projectionDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The angle (degrees) beyond which projection puts the bodies back.</summary>
        public extern float projectionAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
