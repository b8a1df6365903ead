namespace KavriEngine
{
    /// <summary>The space colours are lit in.</summary>
    public enum ColorSpace
    {
        /// <summary>Not known yet.</summary>
        Uninitialized = -1,
        /// <summary>Gamma space.</summary>
        Gamma = 0,
        /// <summary>Linear space.</summary>
        Linear = 1
    }
}
