namespace KavriEngine
{
    /// <summary>
    /// How the internet can be reached, as <see cref="Application.internetReachability"/> reports
    /// it.
    /// </summary>
    public enum NetworkReachability
    {
        /// <summary>It cannot be reached.</summary>
        NotReachable = 0,

        /// <summary>Through a mobile carrier's data network.</summary>
        ReachableViaCarrierDataNetwork = 1,

        /// <summary>Through a local network (wired or wireless); what this player always reports.</summary>
        ReachableViaLocalAreaNetwork = 2
    }
}
