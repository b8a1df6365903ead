namespace KavriEngine
{
    /// <summary>
    /// A font asset for drawing text. Fonts have no members in this player yet; the engine calls
    /// in when a font's glyph texture is rebuilt.
    /// </summary>
    public sealed class Font : Object
    {
        internal static void InvokeTextureRebuilt_Internal(Font font)
        {
        }
    }
}
