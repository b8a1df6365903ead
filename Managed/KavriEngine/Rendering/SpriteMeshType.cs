namespace KavriEngine
{
    /// <summary>The mesh a sprite is drawn with.</summary>
    public enum SpriteMeshType
    {
        /// <summary>A quad over the whole rectangle.</summary>
        FullRect = 0,
        /// <summary>A mesh around the opaque pixels (rectangles of at least 32 x 32 pixels).</summary>
        Tight = 1
    }
}
