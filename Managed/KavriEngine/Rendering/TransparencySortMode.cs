namespace KavriEngine
{
    /// <summary>How transparent objects are ordered.</summary>
    public enum TransparencySortMode
    {
        /// <summary>By the camera's projection.</summary>
        Default = 0,
        /// <summary>By distance along the view direction.</summary>
        Perspective = 1,
        /// <summary>By distance from the camera position.</summary>
        Orthographic = 2
    }
}
