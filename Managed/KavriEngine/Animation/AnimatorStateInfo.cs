namespace KavriEngine
{
    /// <summary>
    /// The state an animator layer is in, as <see cref="StateMachineBehaviour"/> callbacks receive
    /// it.
    /// </summary>
    public struct AnimatorStateInfo
    {
        /// <summary>The hash of the state's name.</summary>
        public int nameHash;

        /// <summary>
        /// How far the state has played: its whole part counts the loops, its fraction the progress
        /// in the current one.
        /// </summary>
        public float normalizedTime;
    }
}
