namespace KavriEngine
{
    /// <summary>The geometry a particle system renderer draws for each particle.</summary>
    public enum ParticleSystemRenderMode
    {
        /// <summary>A quad facing the camera.</summary>
        Billboard = 0,
        /// <summary>A quad stretched along the particle's velocity.</summary>
        Stretch = 1,
        /// <summary>A quad lying in the world's XZ plane.</summary>
        HorizontalBillboard = 2,
        /// <summary>An upright quad turned about the world Y axis.</summary>
        VerticalBillboard = 3,
        /// <summary>A mesh.</summary>
        Mesh = 4
    }
}
