namespace KavriEngine
{
    /// <summary>When an Animator advances.</summary>
    public enum AnimatorUpdateMode
    {
        /// <summary>Once per frame, with the scaled delta time.</summary>
        Normal = 0,

        /// <summary>In each fixed step, with the fixed delta time, so that it moves bodies.</summary>
        AnimatePhysics = 1,

        /// <summary>Once per frame, with the unscaled delta time.</summary>
        UnscaledTime = 2,
    }
}
