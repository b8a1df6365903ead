namespace KavriEngine
{
    /// <summary>What the master server answered (the value "OnMasterServerEvent" carries).</summary>
    public enum MasterServerEvent
    {
        /// <summary>The game type was empty.</summary>
        RegistrationFailedGameType = 0,
        /// <summary>The game name was empty.</summary>
        RegistrationFailedGameName = 1,
        /// <summary>The game was not running as a server.</summary>
        RegistrationFailedNoServer = 2,
        /// <summary>The host was registered.</summary>
        RegistrationSucceeded = 3,
        /// <summary>A host list arrived.</summary>
        HostListReceived = 4
    }
}
