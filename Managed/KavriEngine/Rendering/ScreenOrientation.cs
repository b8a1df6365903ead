namespace KavriEngine
{
    /// <summary>The ways a screen can be turned.</summary>
    public enum ScreenOrientation
    {
        /// <summary>Not known.</summary>
        Unknown = 0,
        /// <summary>Upright.</summary>
        Portrait = 1,
        /// <summary>Upside down.</summary>
        PortraitUpsideDown = 2,
        /// <summary>Turned left.</summary>
        LandscapeLeft = 3,
        /// <summary>Turned right.</summary>
        LandscapeRight = 4,
        /// <summary>Following the device.</summary>
        AutoRotation = 5
    }
}
