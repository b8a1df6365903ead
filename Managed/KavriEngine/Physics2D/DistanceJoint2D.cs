using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Keeps the two points at a distance, or at most that distance.</summary>
    public sealed class DistanceJoint2D : AnchoredJoint2D
    {
        /// <summary>The distance held.</summary>
        public extern float distance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the points may come closer than the distance (a rope).</summary>
        public extern bool maxDistanceOnly
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The force the joint applied in the last step, for a step of timeStep seconds (zero without a joint
        /// or for a step below 0.0001).</summary>
        public Vector2 GetReactionForce(float timeStep)
        {
            Vector2 value;
            DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce(this, timeStep, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce(
            DistanceJoint2D self, float timeStep, out Vector2 value);

        /// <summary>The torque the joint applied in the last step, for a step of timeStep seconds.</summary>
        public float GetReactionTorque(float timeStep) { return INTERNAL_CALL_GetReactionTorque(this, timeStep); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetReactionTorque(DistanceJoint2D self, float timeStep);
    }
}
