namespace KavriEngine
{
    /// <summary>The base of the 2D physics components that act once in every physics step.</summary>
    public abstract class PhysicsUpdateBehaviour2D : Behaviour
    {
    }
}
