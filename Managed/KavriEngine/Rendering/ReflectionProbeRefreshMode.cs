namespace KavriEngine.Rendering
{
    /// <summary>When a realtime reflection probe renders.</summary>
    public enum ReflectionProbeRefreshMode
    {
        /// <summary>Once, when the probe wakes.</summary>
        OnAwake = 0,
        /// <summary>Every frame.</summary>
        EveryFrame = 1,
        /// <summary>Only when a script calls <see cref="ReflectionProbe.RenderProbe(RenderTexture)"/>.</summary>
        ViaScripting = 2
    }
}
