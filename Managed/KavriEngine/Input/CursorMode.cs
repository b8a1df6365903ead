namespace KavriEngine
{
    /// <summary>How a cursor texture is shown.</summary>
    public enum CursorMode
    {
        /// <summary>As a system (hardware) cursor.</summary>
        Auto = 0,

        /// <summary>Drawn by the engine at the mouse position.</summary>
        ForceSoftware = 1
    }
}
