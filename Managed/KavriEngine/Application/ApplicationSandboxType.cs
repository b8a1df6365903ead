namespace KavriEngine
{
    /// <summary>
    /// Whether the game runs in an operating-system sandbox, as
    /// <see cref="Application.sandboxType"/> reports it.
    /// </summary>
    public enum ApplicationSandboxType
    {
        /// <summary>Not known; what this player reports.</summary>
        Unknown = 0,

        /// <summary>Not in a sandbox.</summary>
        NotSandboxed = 1,

        /// <summary>In a sandbox.</summary>
        Sandboxed = 2,

        /// <summary>Meant to be in a sandbox, but the sandbox is broken.</summary>
        SandboxBroken = 3
    }
}
