namespace KavriEngine
{
    /// <summary>How a canvas is drawn.</summary>
    public enum RenderMode
    {
        /// <summary>Over everything, in screen pixels, after the cameras have rendered.</summary>
        ScreenSpaceOverlay = 0,

        /// <summary>At a plane distance in front of the canvas's world camera, drawn by that camera.</summary>
        ScreenSpaceCamera = 1,

        /// <summary>As an object of the scene, seen by every camera.</summary>
        WorldSpace = 2
    }
}
