namespace KavriEngine
{
    /// <summary>What a target's use does with a buffer's contents before drawing.</summary>
    public enum RenderBufferLoadAction
    {
        /// <summary>The contents are kept.</summary>
        Load = 0,
        /// <summary>The contents may be thrown away.</summary>
        DontCare = 2
    }
}
