using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Registration with and queries of a master server's list of hosts.</summary>
    public static class MasterServer
    {
        /// <summary>The master server's address.</summary>
        public static extern string ipAddress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The master server's port.</summary>
        public static extern int port
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Asks for the hosts of a game type.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RequestHostList(string gameTypeName);

        /// <summary>The hosts received so far.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern HostData[] PollHostList();

        /// <summary>Registers this server.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterHost(string gameTypeName, string gameName, string comment);

        /// <summary>Registers this server without a comment.</summary>
        public static void RegisterHost(string gameTypeName, string gameName)
        {
            RegisterHost(gameTypeName, gameName, "");
        }

        /// <summary>Takes this server off the list.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void UnregisterHost();

        /// <summary>Forgets the received hosts.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearHostList();

        /// <summary>Seconds between the host's updates to the master server.</summary>
        public static extern int updateRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether this server runs without a local player.</summary>
        public static extern bool dedicatedServer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
