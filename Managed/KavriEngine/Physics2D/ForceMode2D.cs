namespace KavriEngine
{
    /// <summary>How a force given to a Rigidbody2D is applied.</summary>
    public enum ForceMode2D
    {
        /// <summary>A force for the coming step, scaled by the step and the mass.</summary>
        Force = 0,
        /// <summary>An instant impulse: the velocity changes by it over the mass.</summary>
        Impulse = 1,
    }
}
