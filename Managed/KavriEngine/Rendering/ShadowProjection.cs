namespace KavriEngine
{
    /// <summary>How shadows are projected.</summary>
    public enum ShadowProjection
    {
        /// <summary>Close to the camera, fitted to the view.</summary>
        CloseFit = 0,
        /// <summary>Steady as the camera turns.</summary>
        StableFit = 1
    }
}
