namespace KavriEngine.Rendering
{
    /// <summary>How reflection probes light a renderer.</summary>
    public enum ReflectionProbeUsage
    {
        /// <summary>No probes; the skybox's reflection.</summary>
        Off = 0,
        /// <summary>Blends the nearest probes.</summary>
        BlendProbes = 1,
        /// <summary>Blends the nearest probes with the skybox.</summary>
        BlendProbesAndSkybox = 2,
        /// <summary>The nearest probe alone.</summary>
        Simple = 3
    }
}
