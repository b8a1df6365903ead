namespace KavriEngine
{
    /// <summary>Where a particle system's particles live.</summary>
    public enum ParticleSystemSimulationSpace
    {
        /// <summary>In the system's own space: they move with its transform.</summary>
        Local = 0,
        /// <summary>In the world: the transform moves only where new ones start.</summary>
        World = 1
    }
}
