using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A connected peer by its player number: the server is 0, clients count up from 1.
    /// </summary>
    public struct NetworkPlayer
    {
        internal int index;

        /// <summary>A player of the given number.</summary>
        public NetworkPlayer(int index)
        {
            this.index = index;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetIPAddress(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetPort(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetExternalIP();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetExternalPort();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetLocalIP();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int Internal_GetLocalPort();
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int Internal_GetPlayerIndex();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetGUID(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern string Internal_GetLocalGUID();

        /// <summary>The player's address without port; this peer's own for the local player.</summary>
        public string ipAddress
        {
            get { return index == Internal_GetPlayerIndex() ? Internal_GetLocalIP() : Internal_GetIPAddress(index); }
        }

        /// <summary>The player's port; this peer's own for the local player.</summary>
        public int port
        {
            get { return index == Internal_GetPlayerIndex() ? Internal_GetLocalPort() : Internal_GetPort(index); }
        }

        /// <summary>The player's GUID as decimal text ("0" for a player not connected).</summary>
        public string guid
        {
            get { return index == Internal_GetPlayerIndex() ? Internal_GetLocalGUID() : Internal_GetGUID(index); }
        }

        /// <summary>This peer's address as others see it.</summary>
        public string externalIP { get { return Internal_GetExternalIP(); } }

        /// <summary>This peer's port as others see it.</summary>
        public int externalPort { get { return Internal_GetExternalPort(); } }

        /// <summary>The player number as text.</summary>
        public override string ToString()
        {
            return index.ToString();
        }

        /// <summary>Whether the other object is the same player.</summary>
        public override bool Equals(object other)
        {
            return other is NetworkPlayer && ((NetworkPlayer)other).index == index;
        }

        /// <summary>The player number.</summary>
        public override int GetHashCode()
        {
            return index.GetHashCode();
        }

        /// <summary>Whether both are the same player.</summary>
        public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index == rhs.index;
        }

        /// <summary>Whether they are different players.</summary>
        public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index != rhs.index;
        }
    }
}
