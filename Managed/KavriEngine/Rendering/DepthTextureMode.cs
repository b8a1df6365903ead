namespace KavriEngine
{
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
