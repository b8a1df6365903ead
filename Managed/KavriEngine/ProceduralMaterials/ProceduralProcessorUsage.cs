namespace KavriEngine
{
    /// <summary>How many processor cores the procedural-material generator may use.</summary>
    public enum ProceduralProcessorUsage
    {
        /// <summary>The generator decides.</summary>
        Unsupported = 0,
        /// <summary>One core.</summary>
        One = 1,
        /// <summary>Half the cores.</summary>
        Half = 2,
        /// <summary>All cores.</summary>
        All = 3
    }
}
