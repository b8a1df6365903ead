namespace KavriEngine
{
    /// <summary>A clip of an overridden controller and the clip an override controller plays in its place.</summary>
    public sealed class AnimationClipPair
    {
        /// <summary>The controller's clip.</summary>
        public AnimationClip originalClip;

        /// <summary>The clip played instead; null plays the original.</summary>
        public AnimationClip overrideClip;
    }
}
