namespace KavriEngine
{
    /// <summary>How a force given to a Rigidbody is applied.</summary>
    public enum ForceMode
    {
        /// <summary>A continuous force, scaled by the step and the mass.</summary>
        Force = 0,
        /// <summary>An instant impulse, scaled by the mass.</summary>
        Impulse = 1,
        /// <summary>An instant change of velocity, whatever the mass.</summary>
        VelocityChange = 2,
        /// <summary>A continuous acceleration, whatever the mass.</summary>
        Acceleration = 5,
    }
}
