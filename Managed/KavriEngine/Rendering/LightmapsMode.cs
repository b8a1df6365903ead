namespace KavriEngine
{
    /// <summary>How a scene's lightmaps hold the directions of their light.</summary>
    public enum LightmapsMode
    {
        /// <summary>Colour only.</summary>
        NonDirectional = 0,
        /// <summary>Colour and one dominant direction.</summary>
        CombinedDirectional = 1,
        /// <summary>Direct and indirect light apart, with their directions.</summary>
        SeparateDirectional = 2
    }
}
