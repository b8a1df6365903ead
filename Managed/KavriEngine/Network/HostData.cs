using System.Runtime.InteropServices;

namespace KavriEngine
{
    /// <summary>One host of the master server's list.</summary>
    [StructLayout(LayoutKind.Sequential)]
    public sealed class HostData
    {
        int m_Nat;
        string m_GameType;
        string m_GameName;
        int m_ConnectedPlayers;
        int m_PlayerLimit;
        string[] m_IP;
        int m_Port;
        int m_PasswordProtected;
        string m_Comment;
        string m_GUID;

        /// <summary>Whether the host needs NAT punch-through.</summary>
        public bool useNat { get { return m_Nat != 0; } set { m_Nat = value ? 1 : 0; } }

        /// <summary>The game type it registered under.</summary>
        public string gameType { get { return m_GameType; } set { m_GameType = value; } }

        /// <summary>The game's name.</summary>
        public string gameName { get { return m_GameName; } set { m_GameName = value; } }

        /// <summary>How many players are connected.</summary>
        public int connectedPlayers { get { return m_ConnectedPlayers; } set { m_ConnectedPlayers = value; } }

        /// <summary>How many players it accepts.</summary>
        public int playerLimit { get { return m_PlayerLimit; } set { m_PlayerLimit = value; } }

        /// <summary>Its addresses.</summary>
        public string[] ip { get { return m_IP; } set { m_IP = value; } }

        /// <summary>Its port.</summary>
        public int port { get { return m_Port; } set { m_Port = value; } }

        /// <summary>Whether it needs a password.</summary>
        public bool passwordProtected
        {
            get { return m_PasswordProtected != 0; }
            set { m_PasswordProtected = value ? 1 : 0; }
        }

        /// <summary>Its comment.</summary>
        public string comment { get { return m_Comment; } set { m_Comment = value; } }

        /// <summary>Its GUID as decimal text.</summary>
        public string guid { get { return m_GUID; } set { m_GUID = value; } }
    }
}
