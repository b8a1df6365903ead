namespace KavriEngine
{
    /// <summary>A texture that cameras draw into. It has no members in this player yet.</summary>
    public class RenderTexture : Texture
    {
    }
}
