using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A joint whose six degrees of freedom are each locked, limited or free, with soft limits, drives towards
    /// targets and projection.</summary>
    public sealed class ConfigurableJoint : Joint
    {
        /// <summary>The joint frame's second axis (Y), in the object's local space.</summary>
        public Vector3 secondaryAxis
        {
            get
            {
                Vector3 value;
                INTERNAL_get_secondaryAxis(out value);
                return value;
            }
            set { INTERNAL_set_secondaryAxis(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_secondaryAxis(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_secondaryAxis(ref Vector3 value);

        /// <summary>Whether the body moves along the frame's X axis freely, within a limit or not at all.</summary>
        public extern ConfigurableJointMotion xMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body moves along the frame's Y axis freely, within a limit or not at all.</summary>
        public extern ConfigurableJointMotion yMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body moves along the frame's Z axis freely, within a limit or not at all.</summary>
        public extern ConfigurableJointMotion zMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body moves about the frame's X axis (twist) freely, within a limit or not at
        /// all.</summary>
        public extern ConfigurableJointMotion angularXMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body moves about the frame's Y axis (swing) freely, within a limit or not at
        /// all.</summary>
        public extern ConfigurableJointMotion angularYMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the body moves about the frame's Z axis (swing) freely, within a limit or not at
        /// all.</summary>
        public extern ConfigurableJointMotion angularZMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The spring that softens the linear limit.</summary>
        public SoftJointLimitSpring linearLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_linearLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_linearLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_linearLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_linearLimitSpring(ref SoftJointLimitSpring value);

        /// <summary>The spring that softens the twist limits.</summary>
        public SoftJointLimitSpring angularXLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_angularXLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_angularXLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularXLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularXLimitSpring(ref SoftJointLimitSpring value);

        /// <summary>The spring that softens the swing limits.</summary>
        public SoftJointLimitSpring angularYZLimitSpring
        {
            get
            {
                SoftJointLimitSpring value;
                INTERNAL_get_angularYZLimitSpring(out value);
                return value;
            }
            set { INTERNAL_set_angularYZLimitSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularYZLimitSpring(out SoftJointLimitSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularYZLimitSpring(ref SoftJointLimitSpring value);

        /// <summary>The distance the limited linear axes may move (metres).</summary>
        public SoftJointLimit linearLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_linearLimit(out value);
                return value;
            }
            set { INTERNAL_set_linearLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_linearLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_linearLimit(ref SoftJointLimit value);

        /// <summary>The lowest twist angle (degrees).</summary>
        public SoftJointLimit lowAngularXLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_lowAngularXLimit(out value);
                return value;
            }
            set { INTERNAL_set_lowAngularXLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_lowAngularXLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_lowAngularXLimit(ref SoftJointLimit value);

        /// <summary>The highest twist angle (degrees).</summary>
        public SoftJointLimit highAngularXLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_highAngularXLimit(out value);
                return value;
            }
            set { INTERNAL_set_highAngularXLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_highAngularXLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_highAngularXLimit(ref SoftJointLimit value);

        /// <summary>The swing limit about the Y axis (degrees).</summary>
        public SoftJointLimit angularYLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_angularYLimit(out value);
                return value;
            }
            set { INTERNAL_set_angularYLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularYLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularYLimit(ref SoftJointLimit value);

        /// <summary>The swing limit about the Z axis (degrees).</summary>
        public SoftJointLimit angularZLimit
        {
            get
            {
                SoftJointLimit value;
                INTERNAL_get_angularZLimit(out value);
                return value;
            }
            set { INTERNAL_set_angularZLimit(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularZLimit(out SoftJointLimit value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularZLimit(ref SoftJointLimit value);

        /// <summary>The position the linear drives pull towards.</summary>
        public Vector3 targetPosition
        {
            get
            {
                Vector3 value;
                INTERNAL_get_targetPosition(out value);
                return value;
            }
            set { INTERNAL_set_targetPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetPosition(ref Vector3 value);

        /// <summary>The velocity the linear drives aim at.</summary>
        public Vector3 targetVelocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_targetVelocity(out value);
                return value;
            }
            set { INTERNAL_set_targetVelocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetVelocity(ref Vector3 value);

        /// <summary>The drive along the X axis.</summary>
        public JointDrive xDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_xDrive(out value);
                return value;
            }
            set { INTERNAL_set_xDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_xDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_xDrive(ref JointDrive value);

        /// <summary>The drive along the Y axis.</summary>
        public JointDrive yDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_yDrive(out value);
                return value;
            }
            set { INTERNAL_set_yDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_yDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_yDrive(ref JointDrive value);

        /// <summary>The drive along the Z axis.</summary>
        public JointDrive zDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_zDrive(out value);
                return value;
            }
            set { INTERNAL_set_zDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_zDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_zDrive(ref JointDrive value);

        /// <summary>The rotation the angular drives turn towards.</summary>
        public Quaternion targetRotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_targetRotation(out value);
                return value;
            }
            set { INTERNAL_set_targetRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetRotation(ref Quaternion value);

        /// <summary>The angular velocity the angular drives aim at.</summary>
        public Vector3 targetAngularVelocity
        {
            get
            {
                Vector3 value;
                INTERNAL_get_targetAngularVelocity(out value);
                return value;
            }
            set { INTERNAL_set_targetAngularVelocity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_targetAngularVelocity(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_targetAngularVelocity(ref Vector3 value);

        /// <summary>Whether the twist and swing drives or the slerp drive act.</summary>
        public extern RotationDriveMode rotationDriveMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The drive about the X axis (twist).</summary>
        public JointDrive angularXDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_angularXDrive(out value);
                return value;
            }
            set { INTERNAL_set_angularXDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularXDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularXDrive(ref JointDrive value);

        /// <summary>The drive about the Y and Z axes (swing).</summary>
        public JointDrive angularYZDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_angularYZDrive(out value);
                return value;
            }
            set { INTERNAL_set_angularYZDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_angularYZDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_angularYZDrive(ref JointDrive value);

        /// <summary>The drive about all three axes at once.</summary>
        public JointDrive slerpDrive
        {
            get
            {
                JointDrive value;
                INTERNAL_get_slerpDrive(out value);
                return value;
            }
            set { INTERNAL_set_slerpDrive(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_slerpDrive(out JointDrive value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_slerpDrive(ref JointDrive value);

        /// <summary>Whether bodies that drift too far apart are put back.</summary>
        public extern JointProjectionMode projectionMode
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

        /// <summary>Whether the axes are given in world space rather than the object's.</summary>
        public extern bool configuredInWorldSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the two bodies exchange their roles in the joint.</summary>
        public extern bool swapBodies
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
