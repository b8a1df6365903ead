namespace KavriEngine
{
    /// <summary>When a source or listener measures its velocity for the Doppler effect.</summary>
    public enum AudioVelocityUpdateMode
    {
        /// <summary>In the fixed step when the object or a parent has a Rigidbody, else every frame.</summary>
        Auto = 0,
        /// <summary>In every fixed step.</summary>
        Fixed = 1,
        /// <summary>In every frame.</summary>
        Dynamic = 2,
    }
}
