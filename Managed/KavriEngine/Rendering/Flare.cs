namespace KavriEngine
{
    /// <summary>A lens flare asset: the elements a <see cref="LensFlare"/> draws.</summary>
    public sealed class Flare : Object
    {
        Flare()
        {
        }
    }
}
