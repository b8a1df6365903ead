using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Pulls the two points towards a rest distance like a spring.</summary>
    public sealed class SpringJoint2D : AnchoredJoint2D
    {
        /// <summary>The rest distance.</summary>
        public extern float distance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much the spring's oscillation is damped, 0 to 1.</summary>
        public extern float dampingRatio
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The spring's frequency in hertz; 0 holds the distance rigidly.</summary>
        public extern float frequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The force the joint applied in the last step, for a step of timeStep seconds (zero without a joint
        /// or for a step below 0.0001).</summary>
        public Vector2 GetReactionForce(float timeStep)
        {
            Vector2 value;
            SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce(this, timeStep, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce(
            SpringJoint2D self, float timeStep, out Vector2 value);

        /// <summary>The torque the joint applied in the last step, for a step of timeStep seconds.</summary>
        public float GetReactionTorque(float timeStep) { return INTERNAL_CALL_GetReactionTorque(this, timeStep); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float INTERNAL_CALL_GetReactionTorque(SpringJoint2D self, float timeStep);
    }
}
