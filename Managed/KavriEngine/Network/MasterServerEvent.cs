namespace KavriEngine
{
    /// <summary>What the master server answered.</summary>
    public enum MasterServerEvent
    {
        /// <summary>The host was registered.</summary>
        RegistrationSucceeded = 0,
        /// <summary>The game name was refused.</summary>
        RegistrationFailedGameName = 1,
        /// <summary>The game type was refused.</summary>
        RegistrationFailedGameType = 2,
        /// <summary>The host is not reachable.</summary>
        RegistrationFailedNoServer = 3,
        /// <summary>A host list arrived.</summary>
        HostListReceived = 4
    }
}
