using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The legacy high-level networking: one server and its clients, network views, remote
    /// procedure calls and state synchronisation.
    /// </summary>
    public static class Network
    {
        /// <summary>Starts a server for the given connections on the listen port.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern NetworkConnectionError InitializeServer(int connections, int listenPort, bool useNat);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_InitializeServerDeprecated(int connections, int listenPort);

        /// <summary>Starts a server without NAT punch-through.</summary>
        public static NetworkConnectionError InitializeServer(int connections, int listenPort)
        {
            return Internal_InitializeServerDeprecated(connections, listenPort);
        }

        /// <summary>The password clients must present (empty for none). Never logged.</summary>
        public static extern string incomingPassword
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much the networking writes to the log.</summary>
        public static extern NetworkLogLevel logLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Asks for secure connections (refused while connected).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void InitializeSecurity();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_ConnectToSingleIP(string IP, int remotePort, int localPort,
            string password);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_ConnectToGuid(string guid, string password);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_ConnectToIPs(string[] IP, int remotePort, int localPort,
            string password);

        /// <summary>Connects to a server by address and port.</summary>
        public static NetworkConnectionError Connect(string IP, int remotePort)
        {
            return Internal_ConnectToSingleIP(IP, remotePort, 0, "");
        }

        /// <summary>Connects to a server presenting a password.</summary>
        public static NetworkConnectionError Connect(string IP, int remotePort, string password)
        {
            return Internal_ConnectToSingleIP(IP, remotePort, 0, password);
        }

        /// <summary>Connects to the first of the addresses that answers.</summary>
        public static NetworkConnectionError Connect(string[] IPs, int remotePort)
        {
            return Internal_ConnectToIPs(IPs, remotePort, 0, "");
        }

        /// <summary>Connects to the first of the addresses that answers, presenting a password.</summary>
        public static NetworkConnectionError Connect(string[] IPs, int remotePort, string password)
        {
            return Internal_ConnectToIPs(IPs, remotePort, 0, password);
        }

        /// <summary>Connects to a server by its GUID through the NAT facilitator.</summary>
        public static NetworkConnectionError Connect(string GUID)
        {
            return Internal_ConnectToGuid(GUID, "");
        }

        /// <summary>Connects to a server by its GUID through the NAT facilitator, with a password.</summary>
        public static NetworkConnectionError Connect(string GUID, string password)
        {
            return Internal_ConnectToGuid(GUID, password);
        }

        /// <summary>Closes every connection, waiting at most the timeout in milliseconds.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Disconnect(int timeout);

        /// <summary>Closes every connection at once.</summary>
        public static void Disconnect()
        {
            Disconnect(200);
        }

        /// <summary>Closes the connection of one player.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CloseConnection(NetworkPlayer target, bool sendDisconnectionNotification);

        /// <summary>The connected players (on a client: the server).</summary>
        public static extern NetworkPlayer[] connections { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetPlayer();

        /// <summary>This peer as a player.</summary>
        public static NetworkPlayer player { get { return new NetworkPlayer(Internal_GetPlayer()); } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_AllocateViewID(out NetworkViewID viewID);

        /// <summary>A new view ID owned by this peer.</summary>
        public static NetworkViewID AllocateViewID()
        {
            NetworkViewID viewID;
            Internal_AllocateViewID(out viewID);
            return viewID;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Instantiate(Object prefab, ref Vector3 position, ref Quaternion rotation,
            int group);

        /// <summary>Makes the prefab on every peer, with view IDs all agree on.</summary>
        public static Object Instantiate(Object prefab, Vector3 position, Quaternion rotation, int group)
        {
            return INTERNAL_CALL_Instantiate(prefab, ref position, ref rotation, group);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Destroy(ref NetworkViewID viewID);

        /// <summary>Destroys the object of the view ID on every peer.</summary>
        public static void Destroy(NetworkViewID viewID)
        {
            INTERNAL_CALL_Destroy(ref viewID);
        }

        /// <summary>Destroys the object of the view on every peer.</summary>
        public static void Destroy(GameObject gameObject)
        {
            if (gameObject == null)
                return;
            NetworkView view = gameObject.GetComponent<NetworkView>();
            if (view != null)
                Destroy(view.viewID);
            else
                Debug.LogError("Couldn't destroy game object because no network view is attached to it.");
        }

        /// <summary>Destroys every object the player owns.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyPlayerObjects(NetworkPlayer playerID);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_RemoveRPCs(NetworkPlayer playerID, ref NetworkViewID viewID,
            uint channelMask);

        /// <summary>Removes the buffered calls of a player.</summary>
        public static void RemoveRPCs(NetworkPlayer playerID)
        {
            NetworkViewID none = NetworkViewID.unassigned;
            INTERNAL_CALL_Internal_RemoveRPCs(playerID, ref none, 0xFFFFFFFF);
        }

        /// <summary>Removes the buffered calls of a player in one group.</summary>
        public static void RemoveRPCs(NetworkPlayer playerID, int group)
        {
            NetworkViewID none = NetworkViewID.unassigned;
            INTERNAL_CALL_Internal_RemoveRPCs(playerID, ref none, 1u << group);
        }

        /// <summary>Removes the buffered calls of a view.</summary>
        public static void RemoveRPCs(NetworkViewID viewID)
        {
            INTERNAL_CALL_Internal_RemoveRPCs(new NetworkPlayer(-1), ref viewID, 0xFFFFFFFF);
        }

        /// <summary>Removes the buffered calls of a group.</summary>
        public static void RemoveRPCsInGroup(int group)
        {
            NetworkViewID none = NetworkViewID.unassigned;
            INTERNAL_CALL_Internal_RemoveRPCs(new NetworkPlayer(-1), ref none, 1u << group);
        }

        /// <summary>Whether this peer is a client.</summary>
        public static extern bool isClient { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether this peer is a server.</summary>
        public static extern bool isServer { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>This peer's role.</summary>
        public static extern NetworkPeerType peerType { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Sets the level prefix stamped into the scene view IDs of the next loaded scene.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetLevelPrefix(int prefix);

        /// <summary>The round trip to the player in milliseconds.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetLastPing(NetworkPlayer player);

        /// <summary>The round trip to the player in milliseconds.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetAveragePing(NetworkPlayer player);

        /// <summary>State sends per second.</summary>
        public static extern float sendRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether arriving messages are handled (false holds them back).</summary>
        public static extern bool isMessageQueueRunning
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether calls and state of a group from a player are received.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetReceivingEnabled(NetworkPlayer player, int group, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetSendingGlobal(int group, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetSendingSpecific(NetworkPlayer player, int group, bool enabled);

        /// <summary>Whether calls and state of a group are sent at all.</summary>
        public static void SetSendingEnabled(int group, bool enabled)
        {
            Internal_SetSendingGlobal(group, enabled);
        }

        /// <summary>Whether calls and state of a group are sent to a player.</summary>
        public static void SetSendingEnabled(NetworkPlayer player, int group, bool enabled)
        {
            Internal_SetSendingSpecific(player, group, enabled);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_GetTime(out double time);

        /// <summary>The network clock in seconds.</summary>
        public static double time
        {
            get
            {
                double value;
                Internal_GetTime(out value);
                return value;
            }
        }

        /// <summary>How many free view IDs a peer keeps in reserve.</summary>
        public static extern int minimumAllocatableViewIDs
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether NAT punch-through is used.</summary>
        public static extern bool useNat
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The NAT facilitator's address.</summary>
        public static extern string natFacilitatorIP
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The NAT facilitator's port.</summary>
        public static extern int natFacilitatorPort
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The last connection test's result, or a new test's status when forced.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ConnectionTesterStatus TestConnection(bool forceTest);

        /// <summary>A test of this peer's public address.</summary>
        public static ConnectionTesterStatus TestConnection()
        {
            return TestConnection(false);
        }

        /// <summary>A NAT test, forced when asked.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ConnectionTesterStatus TestConnectionNAT(bool forceTest);

        /// <summary>The connection tester's address.</summary>
        public static extern string connectionTesterIP
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The connection tester's port.</summary>
        public static extern int connectionTesterPort
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the machine has a public IPv4 address.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern bool HavePublicAddress();

        /// <summary>The most connections the server accepts (-1: as many as now).</summary>
        public static extern int maxConnections
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The proxy server's address.</summary>
        public static extern string proxyIP
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The proxy server's port.</summary>
        public static extern int proxyPort
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether connections go through the proxy server.</summary>
        public static extern bool useProxy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The password presented to the proxy server.</summary>
        public static extern string proxyPassword
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
