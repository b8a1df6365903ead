namespace KavriEngine
{
    /// <summary>A spring towards a target position: its stiffness and damping.</summary>
    public struct JointSpring
    {
        /// <summary>The stiffness.</summary>
        public float spring;

        /// <summary>The damping.</summary>
        public float damper;

        /// <summary>The position the spring pulls towards (degrees for a hinge).</summary>
        public float targetPosition;
    }
}
