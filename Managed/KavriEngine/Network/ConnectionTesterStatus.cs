namespace KavriEngine
{
    /// <summary>The results of a connection test.</summary>
    public enum ConnectionTesterStatus
    {
        /// <summary>The test failed.</summary>
        Error = -2,
        /// <summary>No result yet.</summary>
        Undetermined = -1,
        /// <summary>Reachable at a public address.</summary>
        PublicIPIsConnectable = 2,
        /// <summary>The public address could not be reached.</summary>
        PublicIPPortBlocked = 3,
        /// <summary>No public address.</summary>
        PublicIPNoServerStarted = 4,
        /// <summary>NAT punch-through works with any peer.</summary>
        LimitedNATPunchthroughPortRestricted = 5,
        /// <summary>NAT punch-through works with some peers.</summary>
        LimitedNATPunchthroughSymmetric = 6,
        /// <summary>Full-cone NAT.</summary>
        NATpunchthroughFullCone = 7,
        /// <summary>Address-restricted-cone NAT.</summary>
        NATpunchthroughAddressRestrictedCone = 8
    }
}
