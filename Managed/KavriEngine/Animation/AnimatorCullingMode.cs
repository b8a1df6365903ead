namespace KavriEngine
{
    /// <summary>What an Animator does while none of its renderers is visible.</summary>
    public enum AnimatorCullingMode
    {
        /// <summary>Animates and writes its pose always.</summary>
        AlwaysAnimate = 0,

        /// <summary>Animates, but writes no pose while invisible.</summary>
        CullUpdateTransforms = 1,

        /// <summary>Stops while invisible.</summary>
        CullCompletely = 2,
    }
}
