namespace KavriEngine
{
    /// <summary>The results of the connect family and the reasons of OnFailedToConnect.</summary>
    public enum NetworkConnectionError
    {
        /// <summary>No error.</summary>
        NoError = 0,
        /// <summary>A no-response connect to a list of addresses gave up.</summary>
        InternalDirectConnectFailed = -5,
        /// <summary>An empty list of addresses.</summary>
        EmptyConnectTarget = -4,
        /// <summary>The connect call was refused.</summary>
        IncorrectParameters = -3,
        /// <summary>The socket or the kit's thread could not be made.</summary>
        CreateSocketOrThreadFailure = -2,
        /// <summary>Already connected to that system.</summary>
        AlreadyConnectedToAnotherServer = -1,
        /// <summary>The connection request failed.</summary>
        ConnectionFailed = 15,
        /// <summary>Already connected.</summary>
        AlreadyConnectedToServer = 16,
        /// <summary>The server accepts no more connections.</summary>
        TooManyConnectedPlayers = 18,
        /// <summary>The security keys differ.</summary>
        RSAPublicKeyMismatch = 21,
        /// <summary>Banned by the server.</summary>
        ConnectionBanned = 22,
        /// <summary>The password was wrong.</summary>
        InvalidPassword = 23,
        /// <summary>The NAT target is not connected to the facilitator.</summary>
        NATTargetNotConnected = 69,
        /// <summary>The connection to the NAT target was lost.</summary>
        NATTargetConnectionLost = 71,
        /// <summary>NAT punch-through failed.</summary>
        NATPunchthroughFailed = 73
    }
}
