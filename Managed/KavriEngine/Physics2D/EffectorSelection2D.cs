namespace KavriEngine
{
    /// <summary>Where an effector's force acts or is measured from.</summary>
    public enum EffectorSelection2D
    {
        /// <summary>The body: its centre of mass, or its origin for a source.</summary>
        Rigidbody = 0,
        /// <summary>The centre of the touching collider shape's box.</summary>
        Collider = 1
    }
}
