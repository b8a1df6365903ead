namespace KavriEngine
{
    /// <summary>How the legacy particle renderer draws each particle.</summary>
    public enum ParticleRenderMode
    {
        /// <summary>A square facing the camera.</summary>
        Billboard = 0,
        /// <summary>Stretched along the velocity.</summary>
        Stretch = 3,
        /// <summary>Facing the camera, drawn back to front.</summary>
        SortedBillboard = 2,
        /// <summary>Lying in the world's horizontal plane.</summary>
        HorizontalBillboard = 4,
        /// <summary>Upright, turned towards the camera about the world's up axis.</summary>
        VerticalBillboard = 5
    }
}
