namespace KavriEngine
{
    /// <summary>The axes a translation or rotation is given along: the world's or the transform's own.</summary>
    public enum Space
    {
        /// <summary>The world's axes.</summary>
        World = 0,

        /// <summary>The transform's own axes (its rotation applied).</summary>
        Self = 1
    }
}
