namespace KavriEngine
{
    /// <summary>Why a connection ended.</summary>
    public enum NetworkDisconnection
    {
        /// <summary>The connection was lost (timed out).</summary>
        LostConnection = 20,
        /// <summary>The connection was closed on purpose.</summary>
        Disconnected = 19
    }
}
