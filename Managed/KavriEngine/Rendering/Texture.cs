namespace KavriEngine
{
    /// <summary>
    /// The base of image assets the graphics device draws with. Textures have no members in this
    /// player yet.
    /// </summary>
    public class Texture : Object
    {
    }
}
