namespace KavriEngine
{
    /// <summary>Which angular drives of a configurable joint act.</summary>
    public enum RotationDriveMode
    {
        /// <summary>The twist drive and the swing drive.</summary>
        XYAndZ = 0,
        /// <summary>The slerp drive.</summary>
        Slerp = 1,
    }
}
