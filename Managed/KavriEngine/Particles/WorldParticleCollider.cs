namespace KavriEngine
{
    /// <summary>Bounces the particles of the legacy emitter on its game object off the physics world.</summary>
    public sealed class WorldParticleCollider : Component
    {
    }
}
