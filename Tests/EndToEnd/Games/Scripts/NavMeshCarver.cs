using KavriEngine;

namespace NavigationGames
{
    // Two rooms joined by a corridor that a carving door closes. Every few frames the script asks
    // the navigation mesh for a path between the rooms, then moves the door out of the corridor or
    // back into it; finally the door is set down in the other room, in the agent's way, and the
    // agent walks there around a carving pillar and around the door. The script logs the path
    // states, the frames the agent spent inside the pillar's or the door's footprint grown by its
    // radius and its arrival, then quits (or quits after 1500 frames).
    public class Carver : MonoBehaviour
    {
        static readonly Vector3 Start = new Vector3(2, 0, 10);
        static readonly Vector3 Target = new Vector3(18, 0, 10);
        static readonly Vector3 DoorClosed = new Vector3(10, 0, 10);
        static readonly Vector3 DoorOpen = new Vector3(10, 0, 40);
        static readonly Vector3 DoorAside = new Vector3(15, 0, 10);
        NavMeshAgent agent;
        Transform door;
        int frames;
        int insidePillar;
        int insideDoor;
        bool walking;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        static string Xz(Vector3 v)
        {
            return "(" + v.x.ToString("F1") + " " + v.z.ToString("F1") + ")";
        }

        void LogPath(string name)
        {
            NavMeshPath path = new NavMeshPath();
            NavMesh.CalculatePath(Start, Target, NavMesh.AllAreas, path);
            Vector3[] corners = path.corners;
            float length = 0;
            for (int i = 1; i < corners.Length; ++i)
                length += Vector3.Distance(corners[i - 1], corners[i]);
            Debug.Log("[Carve] " + name + " " + path.status + " corners " + corners.Length + " length " +
                      length.ToString("F2"));
        }

        void Update()
        {
            ++frames;
            if (agent == null)
            {
                agent = GetComponent<NavMeshAgent>();
                door = GameObject.Find("Door").transform;
            }
            // Each change of the door is carved after the frame and in place a frame later.
            if (frames == 5)
            {
                LogPath("door closed");
                door.position = DoorOpen;
            }
            else if (frames == 10)
            {
                LogPath("door opened");
                door.position = DoorClosed;
            }
            else if (frames == 15)
            {
                LogPath("door closed again");
                door.position = DoorAside;
            }
            else if (frames == 20)
            {
                LogPath("door aside");
                Debug.Log("[Carve] destination set " + agent.SetDestination(Target));
                walking = true;
            }
            if (!walking)
                return;
            Vector3 p = transform.position;
            if (Mathf.Abs(p.x - 5) < 1.45f && Mathf.Abs(p.z - 10) < 1.45f)
                ++insidePillar;
            if (Mathf.Abs(p.x - 15) < 1.45f && Mathf.Abs(p.z - 10) < 2.55f)
                ++insideDoor;
            bool arrived = frames > 22 && !agent.pathPending && !agent.hasPath && agent.remainingDistance < 0.01f;
            if (arrived || frames == 1500)
            {
                Debug.Log("[Carve] " + (arrived ? "arrived" : "gave up") + " at " + Xz(p) + " after " + frames +
                          " frames");
                Debug.Log("[Carve] frames inside the pillar " + insidePillar + " and the door " + insideDoor);
                Application.Quit();
            }
        }
    }
}
