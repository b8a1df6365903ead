namespace KavriEngine
{
    /// <summary>How anisotropic filtering applies to every texture.</summary>
    public enum AnisotropicFiltering
    {
        /// <summary>Off for every texture.</summary>
        Disable = 0,
        /// <summary>Each texture's own aniso level.</summary>
        Enable = 1,
        /// <summary>On for every texture, at least at the global minimum level.</summary>
        ForceEnable = 2
    }
}
