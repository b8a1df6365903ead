namespace KavriEngine
{
    /// <summary>The kinds of device a game runs on.</summary>
    public enum DeviceType
    {
        /// <summary>Not known.</summary>
        Unknown = 0,

        /// <summary>A phone or tablet.</summary>
        Handheld = 1,

        /// <summary>A game console.</summary>
        Console = 2,

        /// <summary>A desktop or laptop computer.</summary>
        Desktop = 3
    }
}
