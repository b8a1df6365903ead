namespace KavriEngine
{
    /// <summary>A transition an animator layer is making between two states.</summary>
    public struct AnimatorTransitionInfo
    {
        /// <summary>The hash of the transition's name.</summary>
        public int nameHash;

        /// <summary>How far the transition has come, from 0 to 1.</summary>
        public float normalizedTime;
    }
}
