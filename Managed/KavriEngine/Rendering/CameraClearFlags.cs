namespace KavriEngine
{
    /// <summary>What a camera clears before it draws.</summary>
    public enum CameraClearFlags
    {
        /// <summary>Colour and depth, then the skybox is drawn.</summary>
        Skybox = 1,
        /// <summary>Colour (the background colour) and depth.</summary>
        SolidColor = 2,
        /// <summary>Depth only.</summary>
        Depth = 3,
        /// <summary>Nothing.</summary>
        Nothing = 4
    }
}
