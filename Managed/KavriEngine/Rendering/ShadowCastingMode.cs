namespace KavriEngine.Rendering
{
    /// <summary>How a renderer takes part in shadows.</summary>
    public enum ShadowCastingMode
    {
        /// <summary>Casts no shadows.</summary>
        Off = 0,
        /// <summary>Casts shadows.</summary>
        On = 1,
        /// <summary>Casts shadows from both faces of its triangles.</summary>
        TwoSided = 2,
        /// <summary>Casts shadows but is not drawn itself.</summary>
        ShadowsOnly = 3
    }
}
