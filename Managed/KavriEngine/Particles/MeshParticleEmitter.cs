namespace KavriEngine
{
    /// <summary>A legacy emitter that places particles on a mesh.</summary>
    public sealed class MeshParticleEmitter : ParticleEmitter
    {
    }
}
