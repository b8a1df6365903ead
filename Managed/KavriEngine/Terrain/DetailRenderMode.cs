namespace KavriEngine
{
    /// <summary>How a detail layer is drawn.</summary>
    public enum DetailRenderMode
    {
        /// <summary>Grass quads turned to the camera, waving.</summary>
        GrassBillboard = 0,
        /// <summary>Meshes that stand still.</summary>
        VertexLit = 1,
        /// <summary>Grass and meshes that wave in the wind.</summary>
        Grass = 2
    }
}
