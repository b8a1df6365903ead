namespace KavriEngine
{
    /// <summary>What a target's use does with a buffer's contents after drawing.</summary>
    public enum RenderBufferStoreAction
    {
        /// <summary>The contents are kept.</summary>
        Store = 0,
        /// <summary>The contents may be thrown away.</summary>
        DontCare = 1
    }
}
