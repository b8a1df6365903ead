using System.IO;
using KavriEngine;

namespace NetworkGames
{
    // One side of the two-process networking game: the server listens on a free port and writes
    // it to the log; the client reads the port from "server-port.txt" in its data folder and
    // joins. Each calls an RPC of the other with every parameter kind. The server moves its
    // transform (reliable delta view) and the follower's (unreliable view) to x = 5, which the
    // views carry to the client. It also makes a copy of the network prefab "Ball" on both peers
    // and moves it to z = 5, sets its rigid body "Body" moving and its animation "Dancer"'s state
    // playing at half weight: views observing the body and the animation carry both. The client
    // disconnects once every copy arrived, and the server quits when it hears of it.
    public class Peer : MonoBehaviour
    {
        public string role = "server";
        float m_Moved;
        bool m_Answered;
        float m_QuitAt = -1;
        GameObject m_Ball;
        bool m_ClientSawAll;

        void Start()
        {
            if (role == "server")
            {
                NetworkConnectionError started = Network.InitializeServer(4, 0, false);
                Debug.Log("[Net] server started " + (int)started + " port " + Network.player.port + " peer "
                    + Network.peerType);
                return;
            }
            int port = int.Parse(File.ReadAllText(Application.dataPath + "/server-port.txt").Trim());
            Debug.Log("[Net] client connect " + (int)Network.Connect("127.0.0.1", port));
        }

        void OnServerInitialized(NetworkPlayer player)
        {
            Debug.Log("[Net] server initialized as " + player);
        }

        void OnPlayerConnected(NetworkPlayer player)
        {
            Debug.Log("[Net] player connected " + player + " guid known " + (player.guid != "0"));
            GetComponent<NetworkView>().RPC("ToClient", RPCMode.Others, false, -7, 0.25f, "to the client",
                player, GetComponent<NetworkView>().viewID, new Vector3(4, 5, 6), new Quaternion(0, 0, 0, 1),
                new int[] {4, 5}, new byte[] {9, 8, 7}, new float[] {0.5f}, new bool[] {false, true},
                new Vector3[] {new Vector3(1, 1, 1)}, new Quaternion[] {new Quaternion(0, 1, 0, 0)},
                new NetworkViewID[] {GetComponent<NetworkView>().viewID}, new NetworkPlayer[] {player});
            m_Ball = (GameObject)Network.Instantiate(Resources.Load("Ball"), Vector3.zero, Quaternion.identity, 0);
            Debug.Log("[Net] server instantiated " + m_Ball.name + " " + m_Ball.GetComponent<NetworkView>().viewID);
            GameObject.Find("Body").GetComponent<Rigidbody>().velocity = new Vector3(0, 0, 3);
            foreach (AnimationState state in GameObject.Find("Dancer").GetComponent<Animation>())
            {
                state.enabled = true;
                state.weight = 0.5f;
            }
        }

        void OnConnectedToServer()
        {
            Debug.Log("[Net] connected as " + Network.player + " client " + Network.isClient);
            GetComponent<NetworkView>().RPC("ToServer", RPCMode.Server, true, 42, 1.5f, "hello server",
                Network.player, GetComponent<NetworkView>().viewID, new Vector3(1, 2, 3), new Quaternion(0, 0, 1, 0),
                new int[] {1, 2, 3}, new byte[] {7, 8}, new float[] {2.5f, -1f}, new bool[] {true},
                new Vector3[] {new Vector3(0, 1, 0), new Vector3(2, 0, 0)},
                new Quaternion[] {new Quaternion(1, 0, 0, 0)},
                new NetworkViewID[] {NetworkViewID.unassigned}, new NetworkPlayer[] {Network.player});
        }

        static string Describe(bool b, int i, float f, string s, NetworkPlayer p, NetworkViewID id, Vector3 v,
            Quaternion q, int[] ints, byte[] bytes, float[] floats, bool[] bools, Vector3[] vectors,
            Quaternion[] rotations, NetworkViewID[] ids, NetworkPlayer[] players)
        {
            return b + " " + i + " " + f + " " + s + " " + p + " " + id + " " + v.x + "," + v.y + "," + v.z + " "
                + q.x + "," + q.y + "," + q.z + "," + q.w + " " + string.Join(",", ints) + " "
                + string.Join(",", bytes) + " " + string.Join(",", floats) + " " + string.Join(",", bools) + " "
                + vectors.Length + ":" + vectors[vectors.Length - 1].x + " " + rotations[0].x + "," + rotations[0].y
                + " " + ids[0] + " " + players[0];
        }

        [RPC]
        void ToServer(bool b, int i, float f, string s, NetworkPlayer p, NetworkViewID id, Vector3 v, Quaternion q,
            int[] ints, byte[] bytes, float[] floats, bool[] bools, Vector3[] vectors, Quaternion[] rotations,
            NetworkViewID[] ids, NetworkPlayer[] players, NetworkMessageInfo info)
        {
            Debug.Log("[Net] server got " + Describe(b, i, f, s, p, id, v, q, ints, bytes, floats, bools, vectors,
                rotations, ids, players) + " from " + info.sender);
        }

        [RPC]
        void ToClient(bool b, int i, float f, string s, NetworkPlayer p, NetworkViewID id, Vector3 v, Quaternion q,
            int[] ints, byte[] bytes, float[] floats, bool[] bools, Vector3[] vectors, Quaternion[] rotations,
            NetworkViewID[] ids, NetworkPlayer[] players, NetworkMessageInfo info)
        {
            Debug.Log("[Net] client got " + Describe(b, i, f, s, p, id, v, q, ints, bytes, floats, bools, vectors,
                rotations, ids, players) + " from " + info.sender);
            m_Answered = true;
        }

        void Update()
        {
            if (role == "server")
            {
                if (Network.connections.Length > 0 && m_Moved < 5)
                {
                    m_Moved = Mathf.Min(5, m_Moved + 0.1f);
                    transform.position = new Vector3(m_Moved, 0, 0);
                    GameObject.Find("Follower").transform.position = new Vector3(0, m_Moved, 0);
                    if (m_Ball != null)
                        m_Ball.transform.position = new Vector3(0, 0, m_Moved);
                }
                return;
            }
            float follower = GameObject.Find("Follower").transform.position.y;
            if (!m_ClientSawAll)
                m_ClientSawAll = ClientSawTheCopies();
            if (m_Answered && m_QuitAt < 0 && Mathf.Abs(transform.position.x - 5) < 0.001f
                && Mathf.Abs(follower - 5) < 0.001f && m_ClientSawAll)
            {
                Debug.Log("[Net] client copy reached " + transform.position.x + " follower " + follower);
                Network.Disconnect();
                m_QuitAt = Time.realtimeSinceStartup + 0.5f;
            }
            if (m_QuitAt > 0 && Time.realtimeSinceStartup > m_QuitAt)
                Application.Quit();
        }

        // The client's copies of the instantiated ball (at z = 5), of the body's velocity and of
        // the dancer's animation state.
        static bool ClientSawTheCopies()
        {
            GameObject ball = GameObject.Find("Ball(Clone)");
            float velocity = GameObject.Find("Body").GetComponent<Rigidbody>().velocity.z;
            AnimationState dance = null;
            foreach (AnimationState state in GameObject.Find("Dancer").GetComponent<Animation>())
                dance = state;
            if (ball == null || Mathf.Abs(ball.transform.position.z - 5) > 0.001f || Mathf.Abs(velocity - 3) > 0.001f
                || dance == null || !dance.enabled || Mathf.Abs(dance.weight - 0.5f) > 0.01f)
                return false;
            Debug.Log("[Net] client copies: " + ball.name + " " + ball.GetComponent<NetworkView>().viewID + " at z "
                + ball.transform.position.z + ", body velocity " + velocity + ", dance enabled " + dance.enabled
                + " weight " + dance.weight);
            return true;
        }

        void OnDisconnectedFromServer(NetworkDisconnection how)
        {
            Debug.Log("[Net] disconnected " + how + " peer " + Network.peerType);
        }

        void OnPlayerDisconnected(NetworkPlayer player)
        {
            Debug.Log("[Net] player disconnected " + player + " at x " + transform.position.x);
            Application.Quit();
        }
    }

    // The network prefab "Ball": it tells who made each copy.
    public class Ball : MonoBehaviour
    {
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            Debug.Log("[Net] ball made by " + info.sender + " as " + GetComponent<NetworkView>().viewID);
        }
    }
}
