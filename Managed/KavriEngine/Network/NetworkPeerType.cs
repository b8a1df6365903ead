namespace KavriEngine
{
    /// <summary>The role of this process in the legacy networking.</summary>
    public enum NetworkPeerType
    {
        /// <summary>Neither server nor client.</summary>
        Disconnected = 0,
        /// <summary>Running as a server.</summary>
        Server = 1,
        /// <summary>Connected to a server as a client.</summary>
        Client = 2,
        /// <summary>A client whose connect is under way.</summary>
        Connecting = 3
    }
}
