namespace KavriEngine
{
    /// <summary>What texture coordinates outside 0 to 1 sample.</summary>
    public enum TextureWrapMode
    {
        /// <summary>The texture tiles.</summary>
        Repeat = 0,
        /// <summary>The edge texels stretch outwards.</summary>
        Clamp = 1
    }
}
