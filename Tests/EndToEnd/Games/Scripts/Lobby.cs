using System.IO;
using KavriEngine;

namespace LobbyGames
{
    // One side of the master-server game. Both read the ports of a running kavri-master-server
    // from "lobby-ports.txt" in their data folder (master server, connection tester, NAT
    // facilitator). The host starts a server using NAT punch-through, registers it as
    // "KavriLobbyTest" and tests its connection; the seeker asks for the host list until the host
    // is on it, joins it by its GUID through the facilitator and tests its NAT. Once the seeker has
    // joined, the host unregisters; the seeker asks again, sees no host, and leaves; the host
    // quits when it has left.
    public class Lobby : MonoBehaviour
    {
        public string role = "host";
        int m_Phase;
        float m_NextQuery;
        bool m_Tested;
        float m_QuitAt = -1;
        Ping m_Ping;

        void Start()
        {
            string[] ports = File.ReadAllText(Application.dataPath + "/lobby-ports.txt").Trim().Split(' ');
            MasterServer.ipAddress = "127.0.0.1";
            MasterServer.port = int.Parse(ports[0]);
            Network.connectionTesterIP = "127.0.0.1";
            Network.connectionTesterPort = int.Parse(ports[1]);
            Network.natFacilitatorIP = "127.0.0.1";
            Network.natFacilitatorPort = int.Parse(ports[2]);
            m_Ping = new Ping("127.0.0.1");
            Debug.Log("[Lobby] " + role + " public address " + Network.HavePublicAddress() + " ping address "
                + m_Ping.ip);
            if (role == "host")
                Debug.Log("[Lobby] host started " + (int)Network.InitializeServer(4, 0, true) + " ip set "
                    + (Network.player.ipAddress != ""));
        }

        void OnServerInitialized(NetworkPlayer player)
        {
            MasterServer.RegisterHost("KavriLobbyTest", "Lobby", "come in");
        }

        void OnMasterServerEvent(MasterServerEvent happened)
        {
            Debug.Log("[Lobby] " + role + " event " + happened);
            if (role == "host" || happened != MasterServerEvent.HostListReceived)
                return;
            HostData[] hosts = MasterServer.PollHostList();
            if (m_Phase == 0 && hosts.Length == 1)
            {
                HostData host = hosts[0];
                Debug.Log("[Lobby] found " + host.gameType + " " + host.gameName + " " + host.connectedPlayers + "/"
                    + host.playerLimit + " nat " + host.useNat + " password " + host.passwordProtected + " comment "
                    + host.comment + " guid set " + (host.guid.Length > 0) + " addresses " + host.ip.Length);
                m_Phase = 1;
                Debug.Log("[Lobby] seeker connect " + (int)Network.Connect(host.guid));
            }
            else if (m_Phase == 2)
            {
                Debug.Log("[Lobby] hosts after unregister " + hosts.Length);
                m_Phase = 3;
            }
        }

        void OnFailedToConnect(NetworkConnectionError error)
        {
            Debug.Log("[Lobby] " + role + " connect failed " + error);
        }

        void OnFailedToConnectToMasterServer(NetworkConnectionError error)
        {
            Debug.Log("[Lobby] " + role + " master server failed " + error);
        }

        void OnConnectedToServer()
        {
            Debug.Log("[Lobby] seeker joined as " + Network.player);
            m_Phase = 2;
            m_NextQuery = Time.realtimeSinceStartup + 1;
        }

        void OnPlayerConnected(NetworkPlayer player)
        {
            MasterServer.UnregisterHost();
            Debug.Log("[Lobby] host unregistered for player " + player);
        }

        void OnPlayerDisconnected(NetworkPlayer player)
        {
            Debug.Log("[Lobby] host player left " + player);
            m_QuitAt = Time.realtimeSinceStartup + 0.3f;
        }

        void Update()
        {
            if (!m_Tested)
            {
                ConnectionTesterStatus status = role == "host" ? Network.TestConnection(false)
                    : Network.TestConnectionNAT(false);
                if (status != ConnectionTesterStatus.Undetermined)
                {
                    m_Tested = true;
                    Debug.Log("[Lobby] " + role + " test " + status);
                }
            }
            if (m_Ping != null && m_Ping.isDone)
            {
                Debug.Log("[Lobby] " + role + " ping done " + (m_Ping.time >= 0));
                m_Ping.DestroyPing();
                m_Ping = null;
            }
            if (role == "seeker" && (m_Phase == 0 || m_Phase == 2) && Time.realtimeSinceStartup > m_NextQuery)
            {
                m_NextQuery = Time.realtimeSinceStartup + 0.5f;
                MasterServer.RequestHostList("KavriLobbyTest");
            }
            if (role == "seeker" && m_Phase == 3 && m_Tested && m_QuitAt < 0)
            {
                Network.Disconnect();
                m_QuitAt = Time.realtimeSinceStartup + 0.3f;
            }
            if (m_QuitAt > 0 && Time.realtimeSinceStartup > m_QuitAt && m_Tested)
                Application.Quit();
        }
    }
}
