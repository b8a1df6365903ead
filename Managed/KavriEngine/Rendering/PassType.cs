namespace KavriEngine.Rendering
{
    /// <summary>The kind of pass a shader variant is for: the pass's "LightMode" tag.</summary>
    public enum PassType
    {
        /// <summary>A pass without a light mode ("Always").</summary>
        Normal = 0,
        /// <summary>Per-vertex lighting.</summary>
        Vertex = 1,
        /// <summary>Per-vertex lighting with lightmaps.</summary>
        VertexLM = 2,
        /// <summary>Per-vertex lighting with RGBM-encoded lightmaps.</summary>
        VertexLMRGBM = 3,
        /// <summary>The forward path's base pass.</summary>
        ForwardBase = 4,
        /// <summary>The forward path's pass per additional light.</summary>
        ForwardAdd = 5,
        /// <summary>The light pre-pass path's base pass.</summary>
        LightPrePassBase = 6,
        /// <summary>The light pre-pass path's final pass.</summary>
        LightPrePassFinal = 7,
        /// <summary>Rendering into shadow maps.</summary>
        ShadowCaster = 8,
        /// <summary>The deferred path's pass.</summary>
        Deferred = 10,
        /// <summary>The pass light baking reads.</summary>
        Meta = 11
    }
}
