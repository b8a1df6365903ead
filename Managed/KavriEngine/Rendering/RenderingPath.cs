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

    /// <summary>How transparent objects are ordered.</summary>
    public enum TransparencySortMode
    {
        /// <summary>By the camera's projection.</summary>
        Default = 0,
        /// <summary>By distance along the view direction.</summary>
        Perspective = 1,
        /// <summary>By distance from the camera position.</summary>
        Orthographic = 2
    }

    /// <summary>The depth textures a camera makes for shaders (flags).</summary>
    [System.Flags]
    public enum DepthTextureMode
    {
        /// <summary>None.</summary>
        None = 0,
        /// <summary>A depth texture.</summary>
        Depth = 1,
        /// <summary>A depth and normals texture.</summary>
        DepthNormals = 2
    }
}
