namespace KavriEngine
{
    /// <summary>How a camera lights what it draws.</summary>
    public enum RenderingPath
    {
        /// <summary>The path the player settings choose.</summary>
        UsePlayerSettings = -1,
        /// <summary>Per-vertex lighting.</summary>
        VertexLit = 0,
        /// <summary>Forward lighting.</summary>
        Forward = 1,
        /// <summary>Light pre-pass lighting.</summary>
        DeferredLighting = 2,
        /// <summary>Deferred shading.</summary>
        DeferredShading = 3
    }
}
