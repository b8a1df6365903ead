namespace KavriEngine
{
    /// <summary>
    /// The component that plays state-machine animation on its game object. It has no members in
    /// this player yet.
    /// </summary>
    public class Animator : Behaviour
    {
    }
}
