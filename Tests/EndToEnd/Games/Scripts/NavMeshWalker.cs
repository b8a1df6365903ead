using KavriEngine;

namespace NavigationGames
{
    // An agent sent from one floor to another: around a wall, then over the off-mesh link across
    // the gap. On its first frame (the link is made before it) it asks the navigation mesh for the
    // path and a few points, logs the path's length and sets its destination; every frame it adds
    // up how far its transform moved, and once it has arrived it logs that length and quits (or
    // quits after 1500 frames).
    public class Walker : MonoBehaviour
    {
        static readonly Vector3 Target = new Vector3(30, 0, 10);
        NavMeshAgent agent;
        Vector3 last;
        float walked;
        int frames;
        bool crossed;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        static string Xz(Vector3 v)
        {
            return "(" + v.x.ToString("F1") + " " + v.z.ToString("F1") + ")";
        }

        void Begin()
        {
            agent = GetComponent<NavMeshAgent>();
            NavMeshHit hit;
            bool sampled = NavMesh.SamplePosition(new Vector3(5, 2, 5), out hit, 3, NavMesh.AllAreas);
            Debug.Log("[Nav] sampled " + sampled + " " + Xz(hit.position));
            bool blocked = NavMesh.Raycast(new Vector3(2, 0, 10), new Vector3(18, 0, 10), out hit, NavMesh.AllAreas);
            Debug.Log("[Nav] raycast blocked " + blocked + " at x " + hit.position.x.ToString("F1"));
            bool edge = NavMesh.FindClosestEdge(new Vector3(2, 0, 10), out hit, NavMesh.AllAreas);
            Debug.Log("[Nav] closest edge " + edge + " " + hit.distance.ToString("F1"));

            NavMeshPath path = new NavMeshPath();
            bool found = NavMesh.CalculatePath(transform.position, Target, NavMesh.AllAreas, path);
            Vector3[] corners = path.corners;
            float length = 0;
            string points = "";
            for (int i = 0; i < corners.Length; ++i)
            {
                if (i > 0)
                    length += Vector3.Distance(corners[i - 1], corners[i]);
                points += " " + Xz(corners[i]);
            }
            Debug.Log("[Nav] path " + found + " " + path.status + " corners" + points);
            Debug.Log("[Nav] planned " + length.ToString("F3"));
            Debug.Log("[Nav] destination set " + agent.SetDestination(Target));
            last = transform.position;
        }

        void Update()
        {
            if (agent == null)
            {
                Begin();
                return;
            }
            walked += Vector3.Distance(last, transform.position);
            last = transform.position;
            if (agent.isOnOffMeshLink && !crossed)
            {
                crossed = true;
                OffMeshLinkData link = agent.currentOffMeshLinkData;
                Debug.Log("[Nav] crossing the link of " + (link.offMeshLink != null ? link.offMeshLink.name : "none") +
                          " from " + Xz(link.startPos) + " to " + Xz(link.endPos));
            }
            ++frames;
            bool arrived = !agent.pathPending && !agent.hasPath && agent.remainingDistance < 0.01f;
            if (arrived || frames == 1500)
            {
                Debug.Log("[Nav] " + (arrived ? "arrived" : "gave up") + " at " + Xz(transform.position) + " after " +
                          frames + " frames");
                Debug.Log("[Nav] walked " + walked.ToString("F3"));
                Application.Quit();
            }
        }
    }
}
