namespace KavriEngine
{
    /// <summary>How a state combines with the others.</summary>
    public enum AnimationBlendMode
    {
        /// <summary>Blends with the states of its layer and the layers below.</summary>
        Blend = 0,

        /// <summary>Adds its change from its clip's first key.</summary>
        Additive = 1
    }
}
