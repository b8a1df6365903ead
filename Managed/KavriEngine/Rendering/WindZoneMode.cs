namespace KavriEngine
{
    /// <summary>How a wind zone blows.</summary>
    public enum WindZoneMode
    {
        /// <summary>Along the zone's forward axis, everywhere in the scene.</summary>
        Directional = 0,
        /// <summary>Outward from the zone's position, within its radius.</summary>
        Spherical = 1
    }
}
