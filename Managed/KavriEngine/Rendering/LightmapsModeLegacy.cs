namespace KavriEngine
{
    /// <summary>The older lightmap modes; scenes of this engine are always Single.</summary>
    public enum LightmapsModeLegacy
    {
        /// <summary>One lightmap set.</summary>
        Single = 0,
        /// <summary>Near and far lightmap sets.</summary>
        Dual = 1,
        /// <summary>Colour and direction lightmaps.</summary>
        Directional = 2
    }
}
