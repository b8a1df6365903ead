namespace KavriEngine
{
    /// <summary>A legacy emitter that scatters particles through an ellipsoid.</summary>
    public sealed class EllipsoidParticleEmitter : ParticleEmitter
    {
    }
}
