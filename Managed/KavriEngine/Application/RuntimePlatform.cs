namespace KavriEngine
{
    /// <summary>The platforms a game can run on, as <see cref="Application.platform"/> reports them.</summary>
    public enum RuntimePlatform
    {
        /// <summary>The authoring tool on macOS.</summary>
        OSXEditor = 0,

        /// <summary>A standalone player on macOS.</summary>
        OSXPlayer = 1,

        /// <summary>A standalone player on Windows; what this player reports.</summary>
        WindowsPlayer = 2,

        /// <summary>The web player on macOS.</summary>
        OSXWebPlayer = 3,

        /// <summary>The web player on Windows.</summary>
        WindowsWebPlayer = 5,

        /// <summary>The authoring tool on Windows.</summary>
        WindowsEditor = 7,

        /// <summary>A standalone player on Linux.</summary>
        LinuxPlayer = 13
    }
}
