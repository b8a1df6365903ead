namespace KavriEngine
{
    /// <summary>
    /// How the game was installed, as <see cref="Application.installMode"/> reports it (mobile
    /// platforms).
    /// </summary>
    public enum ApplicationInstallMode
    {
        /// <summary>Not known; what this player reports.</summary>
        Unknown = 0,

        /// <summary>From an application store.</summary>
        Store = 1,

        /// <summary>A development build.</summary>
        DeveloperBuild = 2,

        /// <summary>An ad hoc distribution.</summary>
        Adhoc = 3,

        /// <summary>An enterprise distribution.</summary>
        Enterprise = 4,

        /// <summary>Running in the authoring tool.</summary>
        Editor = 5
    }
}
