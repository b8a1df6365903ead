using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A wheel with a raycast suspension and a tyre, driving the Rigidbody it is
    /// attached to (its own or the nearest one above it).</summary>
    public sealed class WheelCollider : Collider
    {
        /// <summary>The wheel's centre in the wheel's local space.</summary>
        public Vector3 center
        {
            get
            {
                Vector3 value;
                INTERNAL_get_center(out value);
                return value;
            }
            set { INTERNAL_set_center(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_center(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_center(ref Vector3 value);

        /// <summary>The wheel's radius.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The length of the suspension's travel.</summary>
        public extern float suspensionDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The suspension's spring; its target position is where the wheel rests in
        /// the travel (0 extended, 1 compressed).</summary>
        public JointSpring suspensionSpring
        {
            get
            {
                JointSpring value;
                INTERNAL_get_suspensionSpring(out value);
                return value;
            }
            set { INTERNAL_set_suspensionSpring(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_suspensionSpring(out JointSpring value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_suspensionSpring(ref JointSpring value);

        /// <summary>How high above the bottom of the resting wheel its forces act.</summary>
        public extern float forceAppPointDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The wheel's mass.</summary>
        public extern float mass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How quickly a free wheel stops turning.</summary>
        public extern float wheelDampingRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The tyre's grip along its rolling direction.</summary>
        public WheelFrictionCurve forwardFriction
        {
            get
            {
                WheelFrictionCurve value;
                INTERNAL_get_forwardFriction(out value);
                return value;
            }
            set { INTERNAL_set_forwardFriction(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_forwardFriction(out WheelFrictionCurve value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_forwardFriction(ref WheelFrictionCurve value);

        /// <summary>The tyre's sideways grip.</summary>
        public WheelFrictionCurve sidewaysFriction
        {
            get
            {
                WheelFrictionCurve value;
                INTERNAL_get_sidewaysFriction(out value);
                return value;
            }
            set { INTERNAL_set_sidewaysFriction(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_sidewaysFriction(out WheelFrictionCurve value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_sidewaysFriction(ref WheelFrictionCurve value);

        /// <summary>The torque driving the wheel (positive forwards).</summary>
        public extern float motorTorque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The torque braking the wheel.</summary>
        public extern float brakeTorque
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The steering angle in degrees about the body's up axis (positive right).</summary>
        public extern float steerAngle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the wheel touched the ground in the last physics step.</summary>
        public extern bool isGrounded
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The wheel's speed in revolutions per minute.</summary>
        public extern float rpm
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>The part of the body's mass this wheel's spring carries.</summary>
        public extern float sprungMass
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>Sub-steps of the vehicle's update below and above a forward speed, for every
        /// wheel of the body; call it after the last wheel was added.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                                    int stepsAboveThreshold);

        /// <summary>What the wheel touches; false (the hit left as it was) when it touches
        /// nothing.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool GetGroundHit(out WheelHit hit);

        /// <summary>The wheel's position and rotation in the world, suspension, steering and
        /// spin included.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void GetWorldPose(out Vector3 pos, out Quaternion quat);
    }
}
