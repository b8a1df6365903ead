namespace KavriEngine
{
    /// <summary>Who receives a remote procedure call.</summary>
    public enum RPCMode
    {
        /// <summary>The server only.</summary>
        Server = 0,
        /// <summary>Every other peer.</summary>
        Others = 1,
        /// <summary>Every other peer, and players who join later.</summary>
        OthersBuffered = 5,
        /// <summary>Every peer including this one.</summary>
        All = 2,
        /// <summary>Every peer including this one, and players who join later.</summary>
        AllBuffered = 6
    }
}
