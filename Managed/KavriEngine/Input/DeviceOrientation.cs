namespace KavriEngine
{
    /// <summary>How a handheld device is held; the desktop reports <see cref="Unknown"/>.</summary>
    public enum DeviceOrientation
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
        /// <summary>Lying face up.</summary>
        FaceUp = 5,
        /// <summary>Lying face down.</summary>
        FaceDown = 6,
    }
}
