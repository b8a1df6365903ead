namespace KavriEngine
{
    /// <summary>
    /// Lays text out into vertices, characters and lines for the UI. It has no members in this
    /// player yet.
    /// </summary>
    public sealed class TextGenerator
    {
    }
}
