namespace KavriEngine
{
    /// <summary>Holds its body still relative to the connected body or the world.</summary>
    public sealed class FixedJoint : Joint
    {
    }
}
