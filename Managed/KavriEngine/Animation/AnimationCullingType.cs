namespace KavriEngine
{
    /// <summary>When an Animation component animates.</summary>
    public enum AnimationCullingType
    {
        /// <summary>Always.</summary>
        AlwaysAnimate = 0,

        /// <summary>Only while one of the renderers below it is visible.</summary>
        BasedOnRenderers = 1
    }
}
