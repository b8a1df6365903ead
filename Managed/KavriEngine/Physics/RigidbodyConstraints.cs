namespace KavriEngine
{
    /// <summary>The axes a Rigidbody may not move along or turn about (flags).</summary>
    public enum RigidbodyConstraints
    {
        /// <summary>Free on every axis.</summary>
        None = 0,
        /// <summary>No movement along world X.</summary>
        FreezePositionX = 2,
        /// <summary>No movement along world Y.</summary>
        FreezePositionY = 4,
        /// <summary>No movement along world Z.</summary>
        FreezePositionZ = 8,
        /// <summary>No movement at all.</summary>
        FreezePosition = 14,
        /// <summary>No turning about the first principal axis.</summary>
        FreezeRotationX = 16,
        /// <summary>No turning about the second principal axis.</summary>
        FreezeRotationY = 32,
        /// <summary>No turning about the third principal axis.</summary>
        FreezeRotationZ = 64,
        /// <summary>No turning at all.</summary>
        FreezeRotation = 112,
        /// <summary>Neither movement nor turning.</summary>
        FreezeAll = 126,
    }
}
