namespace KavriEngine
{
    /// <summary>When a procedural material is generated.</summary>
    public enum ProceduralLoadingBehavior
    {
        /// <summary>Only on request.</summary>
        DoNothing = 0,
        /// <summary>When it loads.</summary>
        Generate = 1,
        /// <summary>When it loads; its textures report their baked format.</summary>
        BakeAndKeep = 2,
        /// <summary>Never: its textures keep their baked data.</summary>
        BakeAndDiscard = 3,
        /// <summary>When it loads, through the generated-texture cache.</summary>
        Cache = 4,
        /// <summary>Only on request, through the generated-texture cache.</summary>
        DoNothingAndCache = 5
    }
}
